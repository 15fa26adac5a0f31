// Input built-ins: thin calls into the input layer, which rebuilds the
// button masks once a frame before the scripts run.
#include "ai/builtins/AIinput.h"

#include "ai/AIerror.h"
#include "ai/builtins/AIevaluator.h"
#include "sdk/INOut/INOjoystick.h"

namespace {

// Only the low 8 bits of a button number count; the bit tests wrap modulo 32.
int32_t ButtonBit(int32_t button) { return (button & 0xFF) % 32; }

// Writes the same setting that word 2 of the table below reads and writes, so a later DisableMask
// on word 2 replaces a value set here.
void SetAuxValue(int32_t value) { INO_SetSettingB(value); }

// The input word table: what each word holds, and how it is stored.
struct InputWord {
    // Plain function pointers are enough because the table's lambdas capture nothing; they let one
    // routine treat a global variable and two accessor pairs alike.
    int32_t (*get)();
    void (*set)(int32_t);
};
// The position is the word number scripts pass: 0 is the enable mask, 1 is setting A, 2 is setting
// B. Reordering the rows changes what existing scripts address, and a new row needs the range test
// in DisableMask widened.
const InputWord kInputWords[3] = {
    {[] { return INO_gl_EnableMask; }, [](int32_t v) { INO_gl_EnableMask = v; }},
    {[] { return int32_t(INO_GetSettingA()); }, [](int32_t v) { INO_SetSettingA(v); }},
    {[] { return int32_t(INO_GetSettingB()); }, [](int32_t v) { INO_SetSettingB(v); }},
};

// Scripts speak in disabled bits while the word stores enabled ones, so the value is complemented
// both ways. Passing 5 stores ~5, or 0xFFFFFFFA, and the next call on that word returns 5.
int32_t DisableMask(int32_t word, int32_t disabled) {
    if (word < 0 || word > 2) {
        // The 0 returned after this error is also the answer for a word in which nothing was
        // disabled.
        AI_ScriptError("an input word outside 0-2");
        return 0;
    }
    // Read before the write below, since the result is the mask that was in force until now.
    int32_t previous = kInputWords[word].get();
    kInputWords[word].set(~disabled);
    return ~previous;
}

} // namespace

int AI_EvalFunc_INOCurrentCodeIs_C(int32_t code) { return INO_IsCurrentCode(code); }
// A held button reads as 255, not 1, so scripts should test for nonzero. The pressed and released
// tests below pass on the input layer's own result.
int AI_EvalFunc_INOButtonDown_C(int32_t pad, int32_t button) {
    return INO_IsButtonDown(pad, ButtonBit(button)) ? 255 : 0;
}
int AI_EvalFunc_INOButtonPressed_C(int32_t pad, int32_t button) {
    return INO_IsButtonJustPressed(pad, ButtonBit(button));
}
int AI_EvalFunc_INOButtonReleased_C(int32_t pad, int32_t button) {
    return INO_IsButtonJustReleased(pad, ButtonBit(button));
}
// The last argument picks the stick: 0 here, 1 for the second stick.
void AI_EvalFunc_INOStick1Get_C(int32_t pad, MATH_tdst_Vector *out) { INO_ReadStick(pad, out, 0); }
void AI_EvalFunc_INOStick2Get_C(int32_t pad, MATH_tdst_Vector *out) { INO_ReadStick(pad, out, 1); }
// The script's argument is accepted but ignored; the reset gets 0 whatever was passed.
void AI_EvalFunc_INOFlush_C(int32_t) { INO_ResetButtons(0); }
// Stores the value as given in setting A, which is also word 1 of the table. After setting 5 here,
// disabling bits in word 1 returns ~5, or -6.
void AI_EvalFunc_INOValueSet_C(int32_t value) { INO_SetSettingA(value); }
int AI_EvalFunc_INOValueGet_C() { return INO_GetSettingA(); }
void AI_EvalFunc_INOSettingSet_C(int32_t value) { INO_SetSettingC(value); }

AI_tdst_Node *AI_EvalFunc_INOCurrentCodeIs(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_INOCurrentCodeIs_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_INOButtonDown(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_INOButtonDown_C, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_INOButtonPressed(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_INOButtonPressed_C, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_INOButtonReleased(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_INOButtonReleased_C, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_INOStick1Get(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_INOStick1Get_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_INOStick2Get(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_INOStick2Get_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_INODisableMask(AI_tdst_Node *node) {
    return MakeEvaluator<&DisableMask, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_INOFlush(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_INOFlush_C, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_INOValueSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_INOValueSet_C, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_INOValueGet(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_INOValueGet_C>(node); }
AI_tdst_Node *AI_EvalFunc_INOAuxValueSet(AI_tdst_Node *node) { return MakeEvaluator<&SetAuxValue, AI_ArgInt>(node); }
AI_tdst_Node *AI_EvalFunc_INOSettingSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_INOSettingSet_C, AI_ArgInt>(node);
}
