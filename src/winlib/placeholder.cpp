// Replaced by the cell primitives.
