// Text references and the string built-ins. A string on the value stack is
// a type-38 value holding the string's address word; a text reference turns
// into its string through AI_TakeString. A string that is not there (a bank
// not loaded) reads as "" in comparisons and lengths.
#include "ai/builtins/AItext.h"

#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/Text/TEXTload.h"

const char *AI_GetTextString(const AI_tdst_TextRef *reference) {
    if (reference->ul_Key == AI_C_NoText) return "";
    return TEXT_GetString(reference->ul_Key, int32_t(reference->ul_Index));
}

uint32_t AI_GetTextRemaining(const AI_tdst_TextRef *reference) {
    if (reference->ul_Key == AI_C_NoText) return 0;
    const TEXT_tdst_Bank *bank = TEXT_FindBank(reference->ul_Key);
    if (!bank || !bank->pst_Strings || reference->ul_Index >= bank->ul_Count) return 0;
    return bank->ul_Count - reference->ul_Index;
}

void AI_MakeTextReference(uint32_t key, uint32_t index, AI_tdst_TextRef *out) {
    *out = TEXT_FindBank(key) ? AI_tdst_TextRef{key, index} : AI_tdst_TextRef{AI_C_NoText, 0};
}

uint32_t AI_StringLength(const char *string) { return string ? uint32_t(std::strlen(string)) : 0; }

void AI_PushResult(const AI_tdst_TextRef &reference) { AI_PushValue(&reference, AI_C_Row_TextRef); }

namespace {

// A text reference argument: anything else is a script error and reads as no text.
struct ArgTextRef {
    using Type = AI_tdst_TextRef;
    static Type Take() {
        AI_tdst_StackEntry entry = AI_TakeEntry();
        AI_tdst_TextRef reference{AI_C_NoText, 0};
        if (entry.w_TypeRow == AI_C_Row_TextRef)
            std::memcpy(&reference, entry.p_Value, sizeof reference);
        else
            AI_ScriptError("a value that is not a text reference taken as one");
        return reference;
    }
};

const char *Text(AI_tdst_TextRef reference) { return AI_GetTextString(&reference); }
int32_t Remaining(AI_tdst_TextRef reference) { return int32_t(AI_GetTextRemaining(&reference)); }
AI_tdst_TextRef Make(int32_t key, int32_t index) {
    AI_tdst_TextRef reference;
    AI_MakeTextReference(uint32_t(key), uint32_t(index), &reference);
    return reference;
}
int32_t Compare(const char *a, const char *b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }
int32_t Length(const char *string) { return int32_t(AI_StringLength(string)); }
int32_t CharAt(const char *string, int32_t index) {
    if (index < 0 || uint32_t(index) >= AI_StringLength(string)) {
        AI_ScriptError("a letter outside its string");
        return 0;
    }
    return int32_t(int8_t(string[index]));
}
int32_t Language() { return TEXT_GetLanguage(); }
int32_t LanguageCount() { return TEXT_GetLanguageCount(); }
void SetLanguage(int32_t language) { TEXT_SetLanguage(language); }

} // namespace

AI_tdst_Node *AI_EvalFunc_TXTGetString(AI_tdst_Node *node) { return MakeEvaluator<&Text, ArgTextRef>(node); }
AI_tdst_Node *AI_EvalFunc_TXTRemaining(AI_tdst_Node *node) { return MakeEvaluator<&Remaining, ArgTextRef>(node); }

AI_tdst_Node *AI_EvalFunc_TXTIsNone(AI_tdst_Node *node) {
    uint32_t word = AI_TakeEntryWord();
    AI_PushInt(word == 0 || word == AI_C_NoText);
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_TXTLanguageSet(AI_tdst_Node *node) { return MakeEvaluator<&SetLanguage, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_TXTMake(AI_tdst_Node *node) { return MakeEvaluator<&Make, AI_ArgInt, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_TXTLanguageGet(AI_tdst_Node *node) { return MakeEvaluator<&Language>(node); }
AI_tdst_Node *AI_EvalFunc_TXTLanguageCount(AI_tdst_Node *node) { return MakeEvaluator<&LanguageCount>(node); }
AI_tdst_Node *AI_EvalFunc_STRCompare(AI_tdst_Node *node) {
    return MakeEvaluator<&Compare, AI_ArgString, AI_ArgString>(node);
}
AI_tdst_Node *AI_EvalFunc_STRLength(AI_tdst_Node *node) { return MakeEvaluator<&Length, AI_ArgString>(node); }
AI_tdst_Node *AI_EvalFunc_STRCharAt(AI_tdst_Node *node) {
    return MakeEvaluator<&CharAt, AI_ArgString, AI_ArgInt>(node);
}
