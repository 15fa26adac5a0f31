// The renderer's result check and its message table.
#include "sound/tool/RDresult.h"

#include "sound/library/SNDerror.h"

#include <string>

namespace {

using namespace plat::audio;

// The text is a string literal, so the table can hold a bare pointer without owning anything.
struct Message {
    Result result;
    const char *text;
};

// The order of rows carries no meaning as long as a code appears once; the lookup runs through the
// whole table, so the last of two equal codes would win.
constexpr Message kMessages[] = {
    {DSERR_UNSUPPORTED, "Direct Sound : Unsupported function called"},
    {DSERR_NOINTERFACE, "Direct Sound : The requested COM interface is not available. "},
    {DSERR_GENERIC, "Direct Sound : Undetermined error"},
    {DSERR_NOAGGREGATION, "Direct Sound : Object does not support aggregation"},
    {DSERR_OUTOFMEMORY, "Direct Sound : Out of memory"},
    {DSERR_INVALIDPARAM, "Direct Sound : Invalid parameters passed to object"},
    {DSERR_ALLOCATED, "Direct Sound : Requested resources already in use"},
    {DSERR_CONTROLUNAVAIL, "Direct Sound : Control requested not available"},
    {DSERR_INVALIDCALL, "Direct Sound : Invalid call for object's current state"},
    {DSERR_PRIOLEVELNEEDED, "Direct Sound : Caller does not have required priority level"},
    {DSERR_BADFORMAT, "Direct Sound : Wave format not supported"},
    {DSERR_NODRIVER, "Direct Sound : No sound driver available"},
    {DSERR_ALREADYINITIALIZED, "Direct Sound : Object already initialized"},
    {DSERR_BUFFERLOST, "Direct Sound : Buffer lost and must be restored"},
    {DSERR_OTHERAPPHASPRIO, "Direct Sound : Another application has a higher priority level, preventing this call "
                            "from succeeding."},
    {DSERR_UNINITIALIZED, "Direct Sound : The IDirectSound::Initialize method has not been called or has not been "
                          "called successfully before other methods were called."},
};

} // namespace

int32_t RD_fn_bCheckResult(Result result, const char *call) {
    // DS_NO_VIRTUALIZATION is accepted beside DS_OK because the call did its work, merely without
    // virtualisation.
    if (result == DS_OK || result == DS_NO_VIRTUALIZATION) return 1;
    std::string text;
    for (const Message &message : kMessages)
        if (message.result == result) text = message.text;
    // A code without a row is reported by number, so it can still be identified; DSERR_GENERIC has
    // its own row and shows no number.
    if (text.empty()) text = SND_fn_szFormatStringSnd("Direct Sound : Undetermined error (%d)", int(result));
    text += "\non calling\n";
    // A null call adds nothing; appending a null pointer to a std::string would be undefined.
    text += call ? call : "";
    SND_fn_vDisplayError(8, text.c_str());
    return 0;
}
