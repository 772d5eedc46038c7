// libcups, loaded on first use. Starting the program never loads it (with
// its dependent libraries it costs megabytes and milliseconds), so a user
// who never prints pays nothing; it is built against the headers only.
#pragma once

#include <cups/cups.h>

namespace vemo {

struct CupsLibrary {
  decltype(&::cupsGetDefault) GetDefault;
  decltype(&::cupsDoRequest) DoRequest;
  decltype(&::cupsLastError) LastError;
  decltype(&::cupsLastErrorString) LastErrorString;
  decltype(&::cupsUser) User;
  decltype(&::cupsCreateJob) CreateJob;
  decltype(&::cupsStartDocument) StartDocument;
  decltype(&::cupsWriteRequestData) WriteRequestData;
  decltype(&::cupsFinishDocument) FinishDocument;
  decltype(&::cupsCancelJob2) CancelJob2;
  decltype(&::cupsSetPasswordCB2) SetPasswordCB2;
  decltype(&::ippNewRequest) NewRequest;
  decltype(&::ippAddString) AddString;
  decltype(&::ippAddStrings) AddStrings;
  decltype(&::ippAddInteger) AddInteger;
  decltype(&::ippFindAttribute) FindAttribute;
  decltype(&::ippFirstAttribute) FirstAttribute;
  decltype(&::ippNextAttribute) NextAttribute;
  decltype(&::ippGetName) GetName;
  decltype(&::ippGetInteger) GetInteger;
  decltype(&::ippGetBoolean) GetBoolean;
  decltype(&::ippGetCount) GetCount;
  decltype(&::ippGetString) GetString;
  decltype(&::ippDelete) Delete;
  decltype(&::httpSeparateURI) SeparateUri;
  decltype(&::httpConnect2) Connect;
  decltype(&::httpClose) Close;
};

// The loaded library, or nullptr when libcups.so.2 cannot be loaded or
// lacks a function. Loaded once, never unloaded.
const CupsLibrary* LoadCupsLibrary();

}  // namespace vemo
