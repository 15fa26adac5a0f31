// The arithmetic of the library's two compressed forms, shared by the
// decoders and by the data kit's encoders (which search codes through these
// same state updates, so a round trip is exact to the decoder):
//
// - IMA-ADPCM: the standard step and index tables with this library's own
//   difference, (step x (2 x (code AND 7) + 1)) >> 3, in place of the
//   standard's bit-by-bit sum. Readers expecting standard IMA files get
//   slightly different samples; that is the data's form, not a fault.
// - The library's adaptive ADPCM: a log-domain scale with 4-bit codes (an
//   adaptive two-pole, four-zero predictor) or 6-bit codes (a second-order
//   integrator). A channel's decoder state is 52 bytes as stored in the key
//   records; SND_tdstAdpcmState holds its used words.
#pragma once

#include <cstdint>

// IMA.
struct SND_tdstImaState {
    int16_t w_Predictor;
    int8_t c_Index; // 0..88
};
extern const int16_t SND_ga_wImaStepTable[89];
// Decodes one 4-bit code and updates the state.
int16_t SND_fn_wImaDecodeNibble(SND_tdstImaState *state, uint32_t code);

// Adaptive ADPCM.
constexpr uint32_t SND_C_AdpcmStateSize = 52;
struct SND_tdstAdpcmState {
    int32_t l_Scale; // log domain, 8 fractional bits
    // 4-bit codes.
    int32_t l_Z1, l_Z2;
    int16_t w_A1, w_A2;
    int16_t aw_B[4];
    int16_t w_Sr1, w_Sr2;
    int16_t aw_Dq[4];
    int16_t w_DqDropped;
    // 6-bit codes.
    int32_t l_Previous, l_PreviousDifference;
};
// The state a header read leaves: zeros and a scale of 5.
SND_tdstAdpcmState SND_fn_stAdpcmClearedState();
// From / to the 52 stored bytes (little-endian; 4-bit and 6-bit words overlap).
SND_tdstAdpcmState SND_fn_stAdpcmLoadState(const uint8_t *bytes, uint32_t bits);
void SND_fn_vAdpcmStoreState(const SND_tdstAdpcmState *state, uint32_t bits, uint8_t *bytes);
// Decodes one code (4 or 6 bits) and updates the state; the output sample.
int16_t SND_fn_wAdpcmDecode4(SND_tdstAdpcmState *state, uint32_t code);
int16_t SND_fn_wAdpcmDecode6(SND_tdstAdpcmState *state, uint32_t code);
// The count-th code of a block: 4-bit codes from 64-bit groups of two
// little-endian words (first word high), 6-bit codes from a stream of
// little-endian words, most significant bits first. `size` bounds the reads
// (bytes past it count as 0).
uint32_t SND_fn_ulAdpcmCode(const uint8_t *block, uint32_t size, uint32_t bits, uint32_t index);
// Packs codes the same way into ceil(count x bits / 8) + 1 bytes (zeros after).
void SND_fn_vAdpcmPackCodes(const uint32_t *codes, uint32_t count, uint32_t bits, uint8_t *block, uint32_t size);
