// Text references (script type 44): the key of a text bank and a string
// index in it, turned into a string only when shown or compared. The
// interpreter, the front end and compiled scripts read them through these
// functions; the string built-ins 13501-13507 and 13600-13602 are in the
// function table.
//
// The text object built-ins 8350-8397 and 8450-8452 fill and read the strings
// of the called object's text graphic object (graphics/text/text_ops.h),
// whose operations they forward to; 8394, 8395 and 8450-8452 address no
// called object. The built-ins' own names map to the operations so:
//   TextObj_SetStringFloat    = TextObj_SetFloat
//   TextObj_ClearStrings      = TextObj_ResetObject
//   TextObj_SelectLetters     = TextObj_SetVisibleRange
//   TextObj_SelectWords       = TextObj_SelectGroups
//   TextObj_CountClassLetters = TextObj_CountGroupLetters
//   TextObj_PlaceLetters      = TextObj_SetLetterPosition
//   TextObj_UpperCaseLetters  = TextObj_ToUpper
//   TextObj_GetLettersMin, TextObj_GetLettersMax, TextObj_GetLettersSize
//                             = TextObj_GetTopLeft, TextObj_GetBottomRight, TextObj_GetSize
//   TextObj_RegisterKey       = TextObj_KeyIndex
//   TextObj_WriteToGeometry   = TextObj_PrintOnGeometry
//   TextObj_SetLetterEffectRef = TextObj_SetLetterEffectFloat
//   TextObj_SetStringBytePair = TextObj_SetBoxGlyph (high byte the font, low the glyph)
//   TextObj_SetStringPoints   = TextObj_SetBoxBounds
//   TextObj_SetStringParam    = TextObj_SetBoxMargin
//   TextObj_SetStringWords    = TextObj_SetBoxColor, TextObj_SetBoxColors
//   TextObj_GetStringField    = TextObj_GetStringFlags
// TextObj_CopyLettersToText (8383) writes a range's characters over a
// text-bank string, never more than that string's own length.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

struct AI_tdst_TextRef {
    uint32_t ul_Key; // 0xFFFFFFFF: no text
    uint32_t ul_Index;
};
static_assert(sizeof(AI_tdst_TextRef) == 8);
constexpr uint32_t AI_C_NoText = 0xFFFFFFFFu;

// "" for key -1; null when the bank is not loaded, has no strings or the
// index is not below its count.
const char *AI_GetTextString(const AI_tdst_TextRef *reference);
// The texts from the index to the bank's end; 0 when there are none.
uint32_t AI_GetTextRemaining(const AI_tdst_TextRef *reference);
// {key, index} when a bank of the key is loaded, else {-1, 0}.
void AI_MakeTextReference(uint32_t key, uint32_t index, AI_tdst_TextRef *out);
uint32_t AI_StringLength(const char *string);

// Writes the character codes of the range over the referenced bank string
// (no terminator, at most its length); nothing for key -1 or no string.
void TextObj_CopyLettersToText(OBJ_tdst_GameObject *object, int32_t string, int32_t letter, int32_t count,
                               AI_tdst_TextRef reference);

// C twins of the text object built-ins.
void AI_EvalFunc_TEXTStringSet_C(OBJ_tdst_GameObject *object, int32_t string, const char *text);
void AI_EvalFunc_TEXTStringVectorSet_C(OBJ_tdst_GameObject *object, int32_t string, const MATH_tdst_Vector *vector);
void AI_EvalFunc_TEXTStringFieldSet_C(OBJ_tdst_GameObject *object, int32_t string, int32_t value);
void AI_EvalFunc_TEXTLettersColorSet_C(OBJ_tdst_GameObject *object, int32_t string, int32_t letter, int32_t count,
                                       int32_t colour);
void AI_EvalFunc_TEXTLettersAlphaSet_C(OBJ_tdst_GameObject *object, int32_t string, int32_t letter, int32_t count,
                                       int32_t alpha);

AI_tdst_Node *AI_EvalFunc_TXTGetString(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTRemaining(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTIsNone(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTLanguageSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTMake(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTLanguageGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_TXTLanguageCount(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_STRCompare(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_STRLength(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_STRCharAt(AI_tdst_Node *node);

// The text object built-ins, by ID.
AI_tdst_Node *AI_EvalFunc_TEXTStringSet(AI_tdst_Node *node);          // 8350
AI_tdst_Node *AI_EvalFunc_TEXTLetterCodeSet(AI_tdst_Node *node);      // 8351
AI_tdst_Node *AI_EvalFunc_TEXTLettersColorSet(AI_tdst_Node *node);    // 8352
AI_tdst_Node *AI_EvalFunc_TEXTLettersDelete(AI_tdst_Node *node);      // 8353
AI_tdst_Node *AI_EvalFunc_TEXTLettersPlace(AI_tdst_Node *node);       // 8354
AI_tdst_Node *AI_EvalFunc_TEXTStringInsert(AI_tdst_Node *node);       // 8355
AI_tdst_Node *AI_EvalFunc_TEXTLettersSizeSet(AI_tdst_Node *node);     // 8356
AI_tdst_Node *AI_EvalFunc_TEXTLetterCountGet(AI_tdst_Node *node);     // 8357
AI_tdst_Node *AI_EvalFunc_TEXTLettersMinGet(AI_tdst_Node *node);      // 8358
AI_tdst_Node *AI_EvalFunc_TEXTLettersMaxGet(AI_tdst_Node *node);      // 8359
AI_tdst_Node *AI_EvalFunc_TEXTLettersSizeGet(AI_tdst_Node *node);     // 8360
AI_tdst_Node *AI_EvalFunc_TEXTLineLengthGet(AI_tdst_Node *node);      // 8364
AI_tdst_Node *AI_EvalFunc_TEXTStringVectorSet(AI_tdst_Node *node);    // 8365
AI_tdst_Node *AI_EvalFunc_TEXTStringVectorGet(AI_tdst_Node *node);    // 8366
AI_tdst_Node *AI_EvalFunc_TEXTStringFieldSet(AI_tdst_Node *node);     // 8367
AI_tdst_Node *AI_EvalFunc_TEXTStringFieldGet(AI_tdst_Node *node);     // 8368
AI_tdst_Node *AI_EvalFunc_TEXTStringBytePairSet(AI_tdst_Node *node);  // 8369
AI_tdst_Node *AI_EvalFunc_TEXTStringParamSet(AI_tdst_Node *node);     // 8370
AI_tdst_Node *AI_EvalFunc_TEXTStringWordsSet(AI_tdst_Node *node);     // 8371
AI_tdst_Node *AI_EvalFunc_TEXTStringWords4Set(AI_tdst_Node *node);    // 8372
AI_tdst_Node *AI_EvalFunc_TEXTStringPointsSet(AI_tdst_Node *node);    // 8373
AI_tdst_Node *AI_EvalFunc_TEXTStringFloatSet(AI_tdst_Node *node);     // 8374
AI_tdst_Node *AI_EvalFunc_TEXTFloatInsert(AI_tdst_Node *node);        // 8375
AI_tdst_Node *AI_EvalFunc_TEXTLinesSelect(AI_tdst_Node *node);        // 8376
AI_tdst_Node *AI_EvalFunc_TEXTWordsSelect(AI_tdst_Node *node);        // 8377
AI_tdst_Node *AI_EvalFunc_TEXTLettersSelect(AI_tdst_Node *node);      // 8378
AI_tdst_Node *AI_EvalFunc_TEXTLinesCount(AI_tdst_Node *node);         // 8379
AI_tdst_Node *AI_EvalFunc_TEXTClassLettersCount(AI_tdst_Node *node);  // 8380
AI_tdst_Node *AI_EvalFunc_TEXTLetterCodeGet(AI_tdst_Node *node);      // 8381
AI_tdst_Node *AI_EvalFunc_TEXTLettersFontSet(AI_tdst_Node *node);     // 8382
AI_tdst_Node *AI_EvalFunc_TEXTLettersCopyToText(AI_tdst_Node *node);  // 8383
AI_tdst_Node *AI_EvalFunc_TEXTLettersTopByteSet(AI_tdst_Node *node);  // 8384
AI_tdst_Node *AI_EvalFunc_TEXTLetterTopByteGet(AI_tdst_Node *node);   // 8385
AI_tdst_Node *AI_EvalFunc_TEXTLettersAlphaSet(AI_tdst_Node *node);    // 8386
AI_tdst_Node *AI_EvalFunc_TEXTLettersUpperCase(AI_tdst_Node *node);   // 8387
AI_tdst_Node *AI_EvalFunc_TEXTLetterColorGet(AI_tdst_Node *node);     // 8388
AI_tdst_Node *AI_EvalFunc_TEXTLettersColorMaskSet(AI_tdst_Node *node); // 8389
AI_tdst_Node *AI_EvalFunc_TEXTEffectAdd(AI_tdst_Node *node);          // 8390
AI_tdst_Node *AI_EvalFunc_TEXTEffectRemove(AI_tdst_Node *node);       // 8391
AI_tdst_Node *AI_EvalFunc_TEXTEffectParamSet(AI_tdst_Node *node);     // 8392
AI_tdst_Node *AI_EvalFunc_TEXTEffectFloatSet(AI_tdst_Node *node);     // 8393
AI_tdst_Node *AI_EvalFunc_TEXTSlotStringSet(AI_tdst_Node *node);      // 8394
AI_tdst_Node *AI_EvalFunc_TEXTSlotCharSet(AI_tdst_Node *node);        // 8395
AI_tdst_Node *AI_EvalFunc_TEXTStringsClear(AI_tdst_Node *node);       // 8396
AI_tdst_Node *AI_EvalFunc_TEXTIntInsert(AI_tdst_Node *node);          // 8397
AI_tdst_Node *AI_EvalFunc_TEXTGeometryWrite(AI_tdst_Node *node);      // 8450
AI_tdst_Node *AI_EvalFunc_TEXTGeometryWriteN(AI_tdst_Node *node);     // 8451
AI_tdst_Node *AI_EvalFunc_TEXTKeyRegister(AI_tdst_Node *node);        // 8452
