/*
 * Loads libcups at run time and fills a table of function pointers that callers use in place of
 * linked calls. LoadCupsLibrary runs Load once; Load opens the library, resolves the names and
 * installs the password callback before anyone gets the table. The result is all or nothing: a
 * caller holds either nullptr or a table with no null entry.
 */
#include "platform/printer/cups_library.h"

#include <dlfcn.h>

namespace vemo {

namespace {
// Never asks anyone for a password: a prompt would write over the screen
// and read keys meant for the program.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// The target's own type drives the cast, so a name paired with the wrong member still builds; name
// and member must be kept in step by hand.
template <class Function>
bool Resolve(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// Stops at the first missing name, which leaves the later members null; Load then withholds the
// table. A function added to CupsLibrary needs a line here, or its pointer stays null.
bool ResolveAll(void* handle, CupsLibrary& cups) {
  return Resolve(handle, "cupsGetDefault", cups.GetDefault) &&
         Resolve(handle, "cupsDoRequest", cups.DoRequest) &&
         Resolve(handle, "cupsLastError", cups.LastError) &&
         Resolve(handle, "cupsLastErrorString", cups.LastErrorString) &&
         Resolve(handle, "cupsUser", cups.User) &&
         Resolve(handle, "cupsCreateJob", cups.CreateJob) &&
         Resolve(handle, "cupsStartDocument", cups.StartDocument) &&
         Resolve(handle, "cupsWriteRequestData", cups.WriteRequestData) &&
         Resolve(handle, "cupsFinishDocument", cups.FinishDocument) &&
         Resolve(handle, "cupsCancelJob2", cups.CancelJob2) &&
         Resolve(handle, "cupsSetPasswordCB2", cups.SetPasswordCB2) &&
         Resolve(handle, "ippNewRequest", cups.NewRequest) &&
         Resolve(handle, "ippAddString", cups.AddString) &&
         Resolve(handle, "ippAddStrings", cups.AddStrings) &&
         Resolve(handle, "ippAddInteger", cups.AddInteger) &&
         Resolve(handle, "ippFindAttribute", cups.FindAttribute) &&
         Resolve(handle, "ippFirstAttribute", cups.FirstAttribute) &&
         Resolve(handle, "ippNextAttribute", cups.NextAttribute) &&
         Resolve(handle, "ippGetName", cups.GetName) &&
         Resolve(handle, "ippGetInteger", cups.GetInteger) &&
         Resolve(handle, "ippGetBoolean", cups.GetBoolean) &&
         Resolve(handle, "ippGetCount", cups.GetCount) &&
         Resolve(handle, "ippGetString", cups.GetString) &&
         Resolve(handle, "ippDelete", cups.Delete) &&
         Resolve(handle, "httpSeparateURI", cups.SeparateUri) &&
         Resolve(handle, "httpConnect2", cups.Connect) && Resolve(handle, "httpClose", cups.Close);
}

const CupsLibrary* Load() {
  void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  // Static because the returned pointer must outlive this call; the handle likewise stays open on
  // success, since closing it could unmap the functions.
  static CupsLibrary cups{};
  if (!ResolveAll(handle, cups)) {
    dlclose(handle);
    return nullptr;
  }
  cups.SetPasswordCB2(NoPassword, nullptr);
  return &cups;
}
}  // namespace

// The static keeps a failure too: after one nullptr, later calls return nullptr without trying the
// library again.
const CupsLibrary* LoadCupsLibrary() {
  static const CupsLibrary* const cups = Load();
  return cups;
}

}  // namespace vemo
