// Text references, the string built-ins and the text object built-ins. A
// string on the value stack is a type-38 value holding the string's address
// word; a text reference turns into its string through AI_TakeString. A
// string that is not there (a bank not loaded) reads as "" in comparisons and
// lengths, and writes nothing into a text object.
#include "ai/builtins/AItext.h"
#include "graphics/text/text_ops.h"

#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/Text/TEXTload.h"

// The result can be one of two kinds of nothing: "" for the no-text key, or whatever
// TEXT_GetString returns for a real key whose string is not there. Callers that read through the
// pointer must allow for null, as Compare and AI_StringLength do.
const char *AI_GetTextString(const AI_tdst_TextRef *reference) {
    if (reference->ul_Key == AI_C_NoText) return "";
    return TEXT_GetString(reference->ul_Key, int32_t(reference->ul_Index));
}

// Counts the strings from the reference to the end of its bank, its own included: index 7 in a
// bank of 10 gives 3.
uint32_t AI_GetTextRemaining(const AI_tdst_TextRef *reference) {
    if (reference->ul_Key == AI_C_NoText) return 0;
    const TEXT_tdst_Bank *bank = TEXT_FindBank(reference->ul_Key);
    // The index test also protects the subtraction below, which is unsigned: index 12 in a bank of
    // 10 would otherwise wrap to 4294967294.
    if (!bank || !bank->pst_Strings || reference->ul_Index >= bank->ul_Count) return 0;
    return bank->ul_Count - reference->ul_Index;
}

// Only the bank is checked, so the key must belong to a bank that can be found now. An index past
// the bank's end is kept as given, and AI_GetTextRemaining later answers 0 for it.
void AI_MakeTextReference(uint32_t key, uint32_t index, AI_tdst_TextRef *out) {
    *out = TEXT_FindBank(key) ? AI_tdst_TextRef{key, index} : AI_tdst_TextRef{AI_C_NoText, 0};
}

// Null counts as length 0, which lets CharAt refuse every index of a string that is not there
// without a null test of its own.
uint32_t AI_StringLength(const char *string) { return string ? uint32_t(std::strlen(string)) : 0; }

// Pushes key and index together under the text-reference row, the same row ArgTextRef tests for,
// so a pushed reference can be taken back as an argument.
void AI_PushResult(const AI_tdst_TextRef &reference) { AI_PushValue(&reference, AI_C_Row_TextRef); }

namespace {

// A text reference argument: anything else is a script error and reads as no text.
struct ArgTextRef {
    using Type = AI_tdst_TextRef;
    // The entry is taken before its type is looked at, so a wrong argument still leaves the stack
    // and the arguments after it stay in step. The caller then works on the no-text reference, not
    // on stray bytes.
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
// Script integers are signed, so a key with its top bit set arrives negative and the cast restores
// its bits. An index of -1 becomes 0xFFFFFFFF, which Remaining reports as 0 strings left.
AI_tdst_TextRef Make(int32_t key, int32_t index) {
    AI_tdst_TextRef reference;
    AI_MakeTextReference(uint32_t(key), uint32_t(index), &reference);
    return reference;
}
// Answers 1 for equal and 0 for different, the reverse of the strcmp convention, with no ordering.
// A null string equals "" and another null.
int32_t Compare(const char *a, const char *b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }
int32_t StringLength(const char *string) { return int32_t(AI_StringLength(string)); }
// Valid indices run from 0 to length - 1, so the closing zero byte cannot be read: in "abc", index
// 2 gives 'c' and index 3 is a script error that yields 0.
int32_t CharAt(const char *string, int32_t index) {
    if (index < 0 || uint32_t(index) >= AI_StringLength(string)) {
        AI_ScriptError("a letter outside its string");
        return 0;
    }
    // The byte is read as signed whatever the platform's char is, so codes above 127 come out
    // negative: 0xE9 gives -23. Scripts comparing such letters depend on this.
    return int32_t(int8_t(string[index]));
}
int32_t Language() { return TEXT_GetLanguage(); }
int32_t LanguageCount() { return TEXT_GetLanguageCount(); }
void SetLanguage(int32_t language) { TEXT_SetLanguage(language); }

} // namespace

AI_tdst_Node *AI_EvalFunc_TXTGetString(AI_tdst_Node *node) { return MakeEvaluator<&Text, ArgTextRef>(node); }
AI_tdst_Node *AI_EvalFunc_TXTRemaining(AI_tdst_Node *node) { return MakeEvaluator<&Remaining, ArgTextRef>(node); }

// Takes the raw word instead of using ArgTextRef, so there is no type check here and a plain 0
// counts as no text just as AI_C_NoText does. It bypasses MakeEvaluator, and therefore pushes its
// own result and steps to the next node itself.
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
AI_tdst_Node *AI_EvalFunc_STRLength(AI_tdst_Node *node) { return MakeEvaluator<&StringLength, AI_ArgString>(node); }
AI_tdst_Node *AI_EvalFunc_STRCharAt(AI_tdst_Node *node) {
    return MakeEvaluator<&CharAt, AI_ArgString, AI_ArgInt>(node);
}

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;
using V = AI_ArgVector;

// The text operations are split between those that take the object and those that take its text
// data. Wrappers for the second kind fetch the data here on each call and keep no pointer between
// calls.
TextObj_tdst_Data *TextOf(OBJ_tdst_GameObject *object) { return TextObj_GetData(object); }

// Letter codes are 16 bits wide, so higher bits of the script's integer are dropped: 0x10041 is
// stored as 0x0041.
void SetLetterCode(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t code) {
    TextObj_SetLetterCode(TextOf(o), n, letter, uint16_t(code));
}
void DeleteLetters(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count) {
    TextObj_DeleteLetters(o, n, letter, count);
}
// Scripts have only three-part vectors to pass, but the position is flat: x and y are used and z
// is ignored.
void PlaceLetters(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, const MATH_tdst_Vector *at) {
    TextObj_SetLetterPosition(o, n, letter, count, {at->x, at->y});
}
void InsertString(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, const char *text) {
    TextObj_InsertString(o, n, letter, text);
}
// As with PlaceLetters, z plays no part: a vector of (2, 3, 9) sets the size to 2 by 3.
void SetLettersSize(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, const MATH_tdst_Vector *size) {
    TextObj_SetLettersSize(o, n, letter, count, {size->x, size->y});
}
int32_t LetterCount(OBJ_tdst_GameObject *o, int32_t n) { return TextObj_GetLetterCount(TextOf(o), n); }
void LettersMin(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, MATH_tdst_Vector *out) {
    TextObj_GetTopLeft(o, n, letter, count, out);
}
void LettersMax(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, MATH_tdst_Vector *out) {
    TextObj_GetBottomRight(o, n, letter, count, out);
}
void LettersSize(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, MATH_tdst_Vector *out) {
    TextObj_GetSize(o, n, letter, count, out);
}
// An object without text data answers -1, which is not a length, so a caller adding up lines must
// test for it first.
int32_t LineLength(OBJ_tdst_GameObject *o, int32_t n, int32_t line) {
    TextObj_tdst_Data *text = TextOf(o);
    return text ? TextObj_GetLineLength(text, n, line) : -1;
}
// When the string has no vector, out is left untouched and the caller sees whatever it held before
// the call.
void StringVector(OBJ_tdst_GameObject *o, int32_t n, MATH_tdst_Vector *out) {
    if (const float *v = TextObj_GetStringVector(TextOf(o), n)) *out = {v[0], v[1], v[2]};
}
// The flags are unsigned but the script sees a signed integer, so a set top bit makes the result
// negative. AI_EvalFunc_TEXTStringFieldSet_C casts back, so the bits survive the trip.
int32_t StringField(OBJ_tdst_GameObject *o, int32_t n) { return int32_t(TextObj_GetStringFlags(TextOf(o), n)); }
void BytePair(OBJ_tdst_GameObject *o, int32_t n, int32_t high, int32_t low) { TextObj_SetBoxGlyph(o, n, high, low); }
void StringParam(OBJ_tdst_GameObject *o, int32_t n, float value) { TextObj_SetBoxMargin(o, n, value); }
// The value is the box colour as a bit pattern. 0xFF000000 reaches this wrapper as -16777216, and
// the cast to unsigned restores it; StringWords4 does the same for its four colours.
void StringWords(OBJ_tdst_GameObject *o, int32_t n, int32_t value) { TextObj_SetBoxColor(o, n, uint32_t(value)); }
void StringWords4(OBJ_tdst_GameObject *o, int32_t n, int32_t a, int32_t b, int32_t c, int32_t d) {
    TextObj_SetBoxColors(o, n, uint32_t(a), uint32_t(b), uint32_t(c), uint32_t(d));
}
// The two vectors become the bounds of the string's box, a first and b second, each cut down to x
// and y.
void StringPoints(OBJ_tdst_GameObject *o, int32_t n, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    TextObj_SetBoxBounds(o, n, {a->x, a->y}, {b->x, b->y});
}
void StringFloat(OBJ_tdst_GameObject *o, int32_t n, float value, int32_t digits) { TextObj_SetFloat(o, n, value, digits); }
void InsertFloat(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, float value, int32_t digits) {
    TextObj_InsertFloat(o, n, letter, value, digits);
}
void SelectLines(OBJ_tdst_GameObject *o, int32_t n, int32_t first, int32_t count) { TextObj_SelectLines(o, n, first, count); }
// What the built-in calls words are groups to the text object, so a and b follow the meaning
// TextObj_SelectGroups gives them. CountClass counts letters by the same kind of group.
void SelectWords(OBJ_tdst_GameObject *o, int32_t n, int32_t a, int32_t b) { TextObj_SelectGroups(o, n, a, b); }
void SelectLetters(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count) {
    TextObj_SetVisibleRange(o, n, letter, count);
}
int32_t CountLines(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count) {
    return TextObj_CountLines(o, n, letter, count);
}
int32_t CountClass(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, int32_t group) {
    return TextObj_CountGroupLetters(o, n, letter, count, group);
}
int32_t LetterCode(OBJ_tdst_GameObject *o, int32_t n, int32_t letter) {
    return int32_t(TextObj_GetLetterCode(TextOf(o), n, letter));
}
void LettersFont(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, int32_t font, int32_t filter) {
    TextObj_SetLettersFont(TextOf(o), n, letter, count, font, filter);
}
// The value is handed on whole, with no mask here, unlike the alpha setter, which keeps the low 8
// bits before its call.
void TopByteSet(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, int32_t value) {
    TextObj_SetLettersTopByte(o, n, letter, count, uint32_t(value));
}
int32_t TopByteGet(OBJ_tdst_GameObject *o, int32_t n, int32_t letter) {
    return int32_t(TextObj_GetLetterTopByte(o, n, letter));
}
void UpperCase(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count) { TextObj_ToUpper(o, n, letter, count); }
// The unnamed parameter takes up the fourth value of the script call. AI_ArgIgnored fills it in
// the evaluator, and it has no influence on the colour returned.
int32_t LetterColor(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t) {
    return int32_t(TextObj_GetLetterColor(TextOf(o), n, letter));
}
void ColorMasked(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t count, int32_t value, int32_t mask) {
    TextObj_SetLettersColorMasked(TextOf(o), n, letter, count, uint32_t(value), uint32_t(mask));
}
// The effect kind comes before the string number, unlike the letter wrappers above, where the
// string directly follows the object. Swapping them would compile, since both are int32_t.
int32_t EffectAdd(OBJ_tdst_GameObject *o, int32_t kind, int32_t n, int32_t letter, int32_t count) {
    return TextObj_AddLetterEffect(o, uint32_t(kind), n, letter, count);
}
void EffectRemove(OBJ_tdst_GameObject *o, int32_t id) { TextObj_RemoveLetterEffect(o, id); }
void EffectParam(OBJ_tdst_GameObject *o, int32_t id, int32_t code, int32_t value) {
    TextObj_SetLetterEffectParam(o, id, code, value);
}
void EffectFloat(OBJ_tdst_GameObject *o, int32_t id, int32_t code, float value) {
    TextObj_SetLetterEffectFloat(o, id, code, value);
}
// Slots are addressed by number alone, without a text object, so a slot's content is not tied to
// the object whose script sets it.
void SlotString(int32_t slot, const char *text) { TextObj_SetSlotString(slot, text); }
void SlotChar(int32_t slot, int32_t position, int32_t character) { TextObj_SetSlotChar(slot, position, character); }
void ClearStrings(OBJ_tdst_GameObject *o) { TextObj_ResetObject(o); }
void InsertInt(OBJ_tdst_GameObject *o, int32_t n, int32_t letter, int32_t value) { TextObj_InsertInt(o, n, letter, value); }
void WriteToGeometry(OBJ_tdst_GameObject *o, const char *text) { TextObj_PrintOnGeometry(o, text, -1); }
// Every negative length is folded into -1, the value WriteToGeometry passes, so -5 behaves like
// the call without a length. A length of 0 stays 0.
void WriteToGeometryN(OBJ_tdst_GameObject *o, const char *text, int32_t length) {
    TextObj_PrintOnGeometry(o, text, length >= 0 ? length : -1);
}
void RegisterKey(uint32_t key) { TextObj_KeyIndex(key); }

} // namespace

// Copies letters from a text object over a bank string. The room offered is the target's present
// length, so the text cannot grow: over "HELLO" the limit is 5, and over an empty string it is 0.
void TextObj_CopyLettersToText(OBJ_tdst_GameObject *object, int32_t string, int32_t letter, int32_t count,
                               AI_tdst_TextRef reference) {
    // For the no-text key AI_GetTextString returns a string literal, which must not be written to,
    // so this case has to leave before the const_cast.
    if (reference.ul_Key == AI_C_NoText) return;
    // Bank strings live in the loaded bank: written in place, never past their own end.
    auto *target = const_cast<char *>(AI_GetTextString(&reference));
    // A real key whose string is not there can give null, which strlen below must not receive.
    if (!target) return;
    TextObj_GetLetters(object, string, letter, count, target, int(std::strlen(target)));
}

// The functions ending in _C have external linkage, so native code can call them with ordinary
// arguments and skip the value stack. The helpers in the unnamed namespace can be named only
// within this translation unit.
void AI_EvalFunc_TEXTStringSet_C(OBJ_tdst_GameObject *object, int32_t string, const char *text) {
    TextObj_SetString(object, string, text);
}
void AI_EvalFunc_TEXTStringVectorSet_C(OBJ_tdst_GameObject *object, int32_t string, const MATH_tdst_Vector *vector) {
    TextObj_SetStringVector(TextOf(object), string, vector);
}
void AI_EvalFunc_TEXTStringFieldSet_C(OBJ_tdst_GameObject *object, int32_t string, int32_t value) {
    TextObj_SetStringField(TextOf(object), string, uint32_t(value));
}
void AI_EvalFunc_TEXTLettersColorSet_C(OBJ_tdst_GameObject *object, int32_t string, int32_t letter, int32_t count,
                                       int32_t colour) {
    TextObj_SetLettersColor(TextOf(object), string, letter, count, uint32_t(colour));
}
// Only the low 8 bits of alpha count, so values wrap rather than clamp: 256 becomes 0 and -1
// becomes 255.
void AI_EvalFunc_TEXTLettersAlphaSet_C(OBJ_tdst_GameObject *object, int32_t string, int32_t letter, int32_t count,
                                       int32_t alpha) {
    TextObj_SetLettersAlpha(TextOf(object), string, letter, count, uint32_t(alpha) & 0xFF);
}

// The types after the function name one argument taker per parameter, in parameter order. Changing
// a function's signature means changing its list here, and the script calls that supply those
// values.
AI_tdst_Node *AI_EvalFunc_TEXTStringSet(AI_tdst_Node *n) {
    return MakeEvaluator<&AI_EvalFunc_TEXTStringSet_C, Obj, Int, AI_ArgString>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLetterCodeSet(AI_tdst_Node *n) { return MakeEvaluator<&SetLetterCode, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLettersColorSet(AI_tdst_Node *n) {
    return MakeEvaluator<&AI_EvalFunc_TEXTLettersColorSet_C, Obj, Int, Int, Int, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLettersDelete(AI_tdst_Node *n) { return MakeEvaluator<&DeleteLetters, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLettersPlace(AI_tdst_Node *n) {
    return MakeEvaluator<&PlaceLetters, Obj, Int, Int, Int, V>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTStringInsert(AI_tdst_Node *n) {
    return MakeEvaluator<&InsertString, Obj, Int, Int, AI_ArgString>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLettersSizeSet(AI_tdst_Node *n) {
    return MakeEvaluator<&SetLettersSize, Obj, Int, Int, Int, V>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLetterCountGet(AI_tdst_Node *n) { return MakeEvaluator<&LetterCount, Obj, Int>(n); }
// The vector getters return through their last parameter, out. It has no taker in the list because
// MakeVectorEvaluator supplies it, so the list is one shorter than the parameters.
AI_tdst_Node *AI_EvalFunc_TEXTLettersMinGet(AI_tdst_Node *n) { return MakeVectorEvaluator<&LettersMin, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLettersMaxGet(AI_tdst_Node *n) { return MakeVectorEvaluator<&LettersMax, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLettersSizeGet(AI_tdst_Node *n) {
    return MakeVectorEvaluator<&LettersSize, Obj, Int, Int, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLineLengthGet(AI_tdst_Node *n) { return MakeEvaluator<&LineLength, Obj, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTStringVectorSet(AI_tdst_Node *n) {
    return MakeEvaluator<&AI_EvalFunc_TEXTStringVectorSet_C, Obj, Int, V>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTStringVectorGet(AI_tdst_Node *n) { return MakeVectorEvaluator<&StringVector, Obj, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTStringFieldSet(AI_tdst_Node *n) {
    return MakeEvaluator<&AI_EvalFunc_TEXTStringFieldSet_C, Obj, Int, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTStringFieldGet(AI_tdst_Node *n) { return MakeEvaluator<&StringField, Obj, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTStringBytePairSet(AI_tdst_Node *n) { return MakeEvaluator<&BytePair, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTStringParamSet(AI_tdst_Node *n) { return MakeEvaluator<&StringParam, Obj, Int, Float>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTStringWordsSet(AI_tdst_Node *n) { return MakeEvaluator<&StringWords, Obj, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTStringWords4Set(AI_tdst_Node *n) {
    return MakeEvaluator<&StringWords4, Obj, Int, Int, Int, Int, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTStringPointsSet(AI_tdst_Node *n) {
    return MakeEvaluator<&StringPoints, Obj, Int, V, V>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTStringFloatSet(AI_tdst_Node *n) { return MakeEvaluator<&StringFloat, Obj, Int, Float, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTFloatInsert(AI_tdst_Node *n) {
    return MakeEvaluator<&InsertFloat, Obj, Int, Int, Float, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLinesSelect(AI_tdst_Node *n) { return MakeEvaluator<&SelectLines, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTWordsSelect(AI_tdst_Node *n) { return MakeEvaluator<&SelectWords, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLettersSelect(AI_tdst_Node *n) { return MakeEvaluator<&SelectLetters, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLinesCount(AI_tdst_Node *n) { return MakeEvaluator<&CountLines, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTClassLettersCount(AI_tdst_Node *n) {
    return MakeEvaluator<&CountClass, Obj, Int, Int, Int, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLetterCodeGet(AI_tdst_Node *n) { return MakeEvaluator<&LetterCode, Obj, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLettersFontSet(AI_tdst_Node *n) {
    return MakeEvaluator<&LettersFont, Obj, Int, Int, Int, Int, Int>(n);
}
// A wrong last argument is harmless to the bank: ArgTextRef reports it and gives the no-text
// reference, on which the copy returns at once.
AI_tdst_Node *AI_EvalFunc_TEXTLettersCopyToText(AI_tdst_Node *n) {
    return MakeEvaluator<&TextObj_CopyLettersToText, Obj, Int, Int, Int, ArgTextRef>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLettersTopByteSet(AI_tdst_Node *n) {
    return MakeEvaluator<&TopByteSet, Obj, Int, Int, Int, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLetterTopByteGet(AI_tdst_Node *n) { return MakeEvaluator<&TopByteGet, Obj, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLettersAlphaSet(AI_tdst_Node *n) {
    return MakeEvaluator<&AI_EvalFunc_TEXTLettersAlphaSet_C, Obj, Int, Int, Int, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLettersUpperCase(AI_tdst_Node *n) { return MakeEvaluator<&UpperCase, Obj, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTLetterColorGet(AI_tdst_Node *n) {
    return MakeEvaluator<&LetterColor, Obj, Int, Int, AI_ArgIgnored>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTLettersColorMaskSet(AI_tdst_Node *n) {
    return MakeEvaluator<&ColorMasked, Obj, Int, Int, Int, Int, Int>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTEffectAdd(AI_tdst_Node *n) { return MakeEvaluator<&EffectAdd, Obj, Int, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTEffectRemove(AI_tdst_Node *n) { return MakeEvaluator<&EffectRemove, Obj, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTEffectParamSet(AI_tdst_Node *n) { return MakeEvaluator<&EffectParam, Obj, Int, Int, Int>(n); }
// Addresses an effect by id and code as TEXTEffectParamSet does, but takes the value as a float,
// so fractions are kept.
AI_tdst_Node *AI_EvalFunc_TEXTEffectFloatSet(AI_tdst_Node *n) { return MakeEvaluator<&EffectFloat, Obj, Int, Int, Float>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTSlotStringSet(AI_tdst_Node *n) { return MakePlainEvaluator<&SlotString, Int, AI_ArgString>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTSlotCharSet(AI_tdst_Node *n) { return MakePlainEvaluator<&SlotChar, Int, Int, Int>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTStringsClear(AI_tdst_Node *n) { return MakeEvaluator<&ClearStrings, Obj>(n); }
AI_tdst_Node *AI_EvalFunc_TEXTIntInsert(AI_tdst_Node *n) { return MakeEvaluator<&InsertInt, Obj, Int, Int, Int>(n); }
// The target object is an explicit argument, taken with AI_ArgObject, where the string built-ins
// above work on the called object.
AI_tdst_Node *AI_EvalFunc_TEXTGeometryWrite(AI_tdst_Node *n) {
    return MakePlainEvaluator<&WriteToGeometry, AI_ArgObject, AI_ArgString>(n);
}
AI_tdst_Node *AI_EvalFunc_TEXTGeometryWriteN(AI_tdst_Node *n) {
    return MakePlainEvaluator<&WriteToGeometryN, AI_ArgObject, AI_ArgString, Int>(n);
}
// The key is taken as an unsigned word, so it needs none of the signed casting that Make does.
// Nothing is returned to the script.
AI_tdst_Node *AI_EvalFunc_TEXTKeyRegister(AI_tdst_Node *n) { return MakePlainEvaluator<&RegisterKey, AI_ArgWord>(n); }
