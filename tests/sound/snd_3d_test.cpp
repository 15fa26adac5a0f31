// Vector functions, the distance law and roll-off, doppler, pan, surround and
// angle, the microphone list and the loudness of a sound.
#include "sound/snd_voice_fixture.h"

#include "sound/library/SNDmicro.h"

#include <cmath>

namespace {

using snd_test::VoiceTest;

// Reals here are 16.16 fixed point, so 1.0 is 65536 and R(0.5) is 32768. The cast truncates toward
// zero: R(-6.02) is -394526, and an exact comparison against it depends on that.
constexpr SND_tdstReal R(double value) { return SND_tdstReal(value * 65536.0); }
double Db(SND_tdstReal value) { return value / 65536.0; }

// The expected values tell the approximations from the exact formulas: the pseudo norm is checked
// where it differs from the Euclidean length, and the plain norm where it differs from its square
// root.
TEST(SoundVectors, NormsProductsAndCross) {
    SND_tdstReal a[3] = {R(3), R(4), 0}, b[3] = {0, 0, R(-2)}, c[3] = {R(2), 0, 0};
    // The larger component plus half the smaller, 4 + 3/2 = 5.5, where the Euclidean length would
    // be 5.
    EXPECT_EQ(SND_fn_rPseudoNormeVectorSnd(a), R(5.5));
    EXPECT_EQ(SND_fn_rPseudoNormeVectorSnd(b), R(2));
    // This norm is the squared length: (2, 0, 0) gives 4, not 2.
    EXPECT_EQ(SND_fn_rNormeVectorSnd(c), R(4));
    SND_tdstReal d[3] = {R(1), R(2), R(3)}, e[3] = {R(-2), R(0.5), R(4)};
    EXPECT_EQ(SND_fn_rScalaireVectorSnd(d, e), R(-2 + 1 + 12));
    // The terms keep their signs while they are summed: -2 + 1 + 12 = 11, whereas adding absolute
    // values would give 15.
    EXPECT_EQ(SND_fn_rPseudoScalaireNormeVectorSnd(d, e), R(11));
    SND_tdstReal x[3] = {R(1), 0, 0}, y[3] = {0, R(1), 0}, out[3];
    // x cross y is +z. Swapping the two inputs would turn the expected 1 into -1.
    SND_fn_vProduitVectorSnd(x, y, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], R(1));
    SND_fn_vProduitVectorSnd(d, d, d); // the output may be an input
    EXPECT_EQ(d[0], 0);
}

TEST(SoundReals, SecondsSaturateAndVolumeSumsStopAtTheFloor) {
    EXPECT_EQ(SND_fn_rFloatToRealSnd(1.5f), R(1.5));
    // -0.00001 * 65536 is about -0.66, which rounding to nearest would turn into -1.
    EXPECT_EQ(SND_fn_rFloatToRealSnd(-0.00001f), 0); // truncated toward zero
    EXPECT_EQ(SND_fn_rFloatToRealSnd(std::nanf("")), 0);
    // A 16.16 real ends just below 32768, so this value cannot be held and sticks to the limit on
    // its own side.
    EXPECT_EQ(SND_fn_rFloatToRealSnd(1e12f), INT32_MAX);
    EXPECT_EQ(SND_fn_rFloatToRealSnd(-1e12f), INT32_MIN);
    EXPECT_EQ(SND_fn_rAddVolumeSnd(-R(90), -R(10)), SND_C_SilenceDb);
    // A plain 32-bit sum of these two would wrap to 0, which is full volume instead of silence.
    EXPECT_EQ(SND_fn_rAddVolumeSnd(INT32_MIN, INT32_MIN), SND_C_SilenceDb); // no wrap
    EXPECT_EQ(SND_fn_rAddVolumeSnd(-R(3), R(1)), -R(2));
}

TEST(SoundDistance, LawAndLinearFade) {
    // The four fields are the saturation distance, the distance beyond which the volume stops
    // falling, and the start and end of the fade. The law is -20 * log10(distance / saturation),
    // so each doubling of the distance costs 6.02 dB.
    RollOffParams plain = {R(1), SND_C_RollOffNone, SND_C_RollOffNone, SND_C_RollOffNone};
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(1), &plain), 0);
    EXPECT_NEAR(Db(SND_fn_rDistanceToVolumeEx(R(2), &plain)), -6.02, 0.15);
    EXPECT_NEAR(Db(SND_fn_rDistanceToVolumeEx(R(4), &plain)), -12.04, 0.15);
    EXPECT_NEAR(Db(SND_fn_rDistanceToVolumeEx(R(100), &plain)), -40.0, 0.2);
    // The law itself would give -53.98 here; past the table the result drops lower than that.
    EXPECT_NEAR(Db(SND_fn_rDistanceToVolumeEx(R(500), &plain)), -56.65, 0.1); // beyond the last row
    // A ratio at a row's upper bound stays inside the row.
    for (double ratio : {3.98149, 15.8523, 63.1163, 251.297})
        EXPECT_NEAR(Db(SND_fn_rDistanceToVolumeEx(R(ratio), &plain)), -20.0 * std::log10(ratio), 0.2) << ratio;
    // The fade runs from 10 to 20. At 15 the law alone gives -23.52 dB, so the expected -25.2
    // shows the fade at work, and at exactly 20 the sound is already silent although the law would
    // still give -26.02.
    RollOffParams fade = {R(1), SND_C_RollOffNone, R(10), R(20)};
    EXPECT_NEAR(Db(SND_fn_rDistanceToVolumeEx(R(15), &fade)), -25.2, 0.5);
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(20), &fade), SND_C_SilenceDb);
    EXPECT_NEAR(Db(SND_fn_rDistanceToVolumeEx(R(8), &fade)), -18.06, 0.15); // before the fade: the law
    RollOffParams capped = {R(1), R(2), SND_C_RollOffNone, SND_C_RollOffNone};
    // Distances above 2 are computed as 2, so a source at 50 is no quieter than one at 2.
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(50), &capped), SND_fn_rDistanceToVolumeEx(R(2), &capped));
    RollOffParams defaults = {SND_C_RollOffDefault, SND_C_RollOffDefault, SND_C_RollOffDefault, SND_C_RollOffDefault};
    // With the default saturation of 0.5 the ratio is 1 / 0.5 = 2, hence the -6.02 dB below.
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(1), &defaults), SND_fn_rDistanceToVolume(R(1))); // default saturation 0.5
    EXPECT_NEAR(Db(SND_fn_rDistanceToVolume(R(1))), -6.02, 0.15);
}

// The saturation distance divides the real distance, so zero has no usable ratio: the answer is
// silence plus a report with code 30, not an arithmetic fault.
TEST(SoundDistance, ASaturationBelowOneUnitIsReported) {
    snd_test::Reports reports;
    RollOffParams zero = {0, SND_C_RollOffNone, SND_C_RollOffNone, SND_C_RollOffNone};
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(1), &zero), SND_C_SilenceDb);
    EXPECT_TRUE(reports.Has(30, "\nDistSatur must be greater than 0.\n)"));
}

// The source sits at x = 10 and the microphone at the origin, so a positive x speed of the source
// moves it away and lowers the pitch. Equal speeds cancel and must give exactly one.
TEST(SoundDoppler, PitchFollowsTheRelativeSpeed) {
    SND_tdstReal source[3] = {R(10), 0, 0}, microphone[3] = {0, 0, 0};
    SND_tdstReal same[3] = {R(5), 0, 0}, still[3] = {0, 0, 0}, away[3] = {R(30), 0, 0}, toward[3] = {R(-30), 0, 0};
    EXPECT_EQ(SND_fn_rDopplerPitch(source, same, microphone, same), SND_C_One);
    EXPECT_LT(SND_fn_rDopplerPitch(source, away, microphone, still), SND_C_One);
    EXPECT_GT(SND_fn_rDopplerPitch(source, toward, microphone, still), SND_C_One);
    // A factor of zero switches the effect off even for a source that approaches at speed.
    SND_fn_vSetDopplerFactor(0);
    EXPECT_EQ(SND_fn_rGetDopplerFactor(), 0);
    EXPECT_EQ(SND_fn_rDopplerPitch(source, toward, microphone, still), SND_C_One);
    // Setting the factor back to one also matters for the last check: with the factor still at
    // zero, a pitch of one would prove nothing about the case of no distance.
    SND_fn_vSetDopplerFactor(R(1));
    EXPECT_EQ(SND_fn_rGetDopplerFactor(), R(1));
    EXPECT_EQ(SND_fn_rDopplerPitch(microphone, toward, microphone, still), SND_C_One); // no distance
}

TEST(SoundPanning, PanSurroundAndAngle) {
    SND_tdstReal microphone[3] = {0, 0, 0}, front[3] = {0, 0, R(1)}, right[3] = {R(1), 0, 0};
    // Pan runs from 0 (left) over 64 to 128 (right), surround from 0 (front) over 64 to 128
    // (behind). A source at the microphone has no direction and gets the middle of both.
    struct Case {
        SND_tdstReal position[3];
        int pan, surround;
    } cases[] = {
        {{R(5), 0, 0}, 128, 64}, {{R(-5), 0, 0}, 0, 64}, {{0, 0, R(5)}, 64, 0},
        {{0, 0, R(-5)}, 64, 128}, {{0, 0, 0}, 64, 64},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SND_fn_ucPositionToPan(c.position, microphone, front, right), c.pan);
        EXPECT_EQ(SND_fn_ucPositionToSurround(c.position, microphone, front), c.surround);
    }
    // At 45 degrees between front and right the pan has to lie strictly between centre and full
    // right; the exact value is left open.
    SND_tdstReal halfRight[3] = {R(5), 0, R(5)};
    int pan = SND_fn_ucPositionToPan(halfRight, microphone, front, right);
    EXPECT_GT(pan, 64);
    EXPECT_LT(pan, 128);
    SND_tdstReal left, rightVolume;
    SND_fn_vVolPanToVolLR(-R(3), 128, 0, &left, &rightVolume);
    EXPECT_EQ(rightVolume, -R(3));
    EXPECT_EQ(left, SND_C_SilenceDb);
    SND_fn_vVolPanToVolLR(0, 250, 0, &left, &rightVolume); // a pan past 128 is full right
    EXPECT_EQ(left, SND_C_SilenceDb);
    // Pan 32 is halfway from left to centre, so the right side is scaled by 32 / 64 = 0.5, which
    // is -6.02 dB, while the left keeps the full volume.
    SND_fn_vVolPanToVolLR(0, 32, 0, &left, &rightVolume);
    EXPECT_EQ(rightVolume, R(-6.02));
    EXPECT_EQ(left, 0);
    // The first argument is the previous surround angle in 0..719, the second the new sound angle
    // in 0..359. The result is the new angle on whichever of the two turns lies nearest: 350 to 10
    // goes on to 370, 710 to 20 passes 720 and becomes 20, and 10 to 350 steps back to -10, which
    // is 710.
    EXPECT_EQ(SND_fn_lSoundAngleToSurroundAngle(350, 10), 370);
    EXPECT_EQ(SND_fn_lSoundAngleToSurroundAngle(710, 20), 20);
    EXPECT_EQ(SND_fn_lSoundAngleToSurroundAngle(10, 350), 710);
    // The coefficients are the cosine and sine of 45 degrees plus half the surround angle. Because
    // of the halving they repeat after 720 degrees, not 360, which is why the angle is tracked
    // over two turns.
    EXPECT_NEAR(SND_fn_fGetSurroundLtCoef(0), std::cos(M_PI / 4), 1e-6);
    EXPECT_NEAR(SND_fn_fGetSurroundRtCoef(500), std::sin((45 + 250) * M_PI / 180), 1e-6);
    EXPECT_NEAR(SND_fn_fGetSurroundLtCoef(-220), SND_fn_fGetSurroundLtCoef(500), 1e-6); // brought into 0..719
    EXPECT_FLOAT_EQ(SND_fn_rAtanTurnsSnd(1.0f), 45 / 360.0f);
    EXPECT_FLOAT_EQ(SND_fn_rAtanTurnsSnd(-1e31f), -0.25f);
    // The true arc tangent is about 0.057 degrees, yet the answer is one whole degree: a small
    // positive slope does not collapse to zero.
    EXPECT_FLOAT_EQ(SND_fn_rAtanTurnsSnd(0.001f), 1 / 360.0f);
}

// Adds microphones and positioned play parameters to the voice fixture. The microphones made here
// face +z with +x on their right, so a source further along x is heard fully on the right.
class Sound3dTest : public VoiceTest {
protected:
    SND_tdhMicrophone Microphone(SND_tdstReal x) {
        SND_tdstListener listener{{x, 0, 0}, {0, 0, 0}, {0, 0, R(1)}, {R(1), 0, 0}};
        return SND_fn_hCreateRendererMicroSnd(&listener);
    }
    SoundPlayParams At(SND_tdstReal x, SND_tdstReal z, std::initializer_list<SND_tdhMicrophone> microphones) {
        SoundPlayParams params = Flat();
        // Clearing the flags drops SND_C_ParamNot3D, so the position and the microphone list take
        // effect.
        params.ul_Flags = 0;
        params.ar_Position[0] = x;
        params.ar_Position[2] = z;
        for (SND_tdhMicrophone microphone : microphones)
            params.ast_Microphones[params.l_MicrophoneCount++] = {microphone, SND_C_One};
        return params;
    }
};

// Without a microphone the conversion falls back to full volume, normal pitch and centre pan,
// ignoring the -10 dB asked for. It converts twice to show that the warning is given once.
TEST_F(Sound3dTest, WithoutMicrophoneFullVolumeAndOneWarning) {
    SoundPlayParams params = At(R(3), 0, {});
    params.r_Volume = -R(10);
    SND_tdstPrivateParams out{};
    SND_fn_vSndParToPrivSndPar(&params, &out, 1);
    SND_fn_vSndParToPrivSndPar(&params, &out, 1);
    EXPECT_EQ(out.r_Volume, 0);
    EXPECT_EQ(out.r_Pitch, SND_C_One);
    EXPECT_EQ(out.uc_Pan, 64);
    EXPECT_EQ(m_Reports.m_List.size(), 1u);
    EXPECT_TRUE(m_Reports.Has(8, "You should define a microphone to play a 3D Sound"));
    EXPECT_EQ(SND_fn_rGetNormeSxd(&params), SND_C_SilenceDb);
    // For a sound that is not 3D the loudness is 0 dB, with neither the microphones nor r_Volume
    // taken into account.
    params.ul_Flags = SND_C_ParamNot3D;
    EXPECT_EQ(SND_fn_rGetNormeSxd(&params), 0);
}

TEST_F(Sound3dTest, ConversionUsesTheFirstMicrophoneAndLoudnessTheLoudest) {
    // The source at 10 is ten units from the first microphone and one from the second, so every
    // expected volume shows which of the two was used.
    SND_tdhMicrophone first = Microphone(0), second = Microphone(R(9));
    EXPECT_EQ(SND_fn_lGetRendererMicroCountSnd(), 2);
    SoundPlayParams params = At(R(10), 0, {first, second});
    params.r_Volume = -R(1);
    SND_tdstPrivateParams out{};
    SND_fn_vSndParToPrivSndPar(&params, &out, 0);
    EXPECT_EQ(out.l_Type, 0);
    EXPECT_EQ(out.uc_Pan, 128);
    EXPECT_EQ(out.r_Volume, SND_fn_rAddVolumeSnd(SND_fn_rDistanceToVolume(R(10)), -R(1)));
    // The loudness is pure distance volume: the -1 dB of the parameters appears in the conversion
    // above but not here.
    EXPECT_EQ(SND_fn_rGetNormeSxd(&params), SND_fn_rDistanceToVolume(R(1))); // the second is nearer
    // The last argument selects the kind of output: 0 gives a pan, 2 an angle, and a source to the
    // right of the microphone is at 90 degrees.
    SND_fn_vSndParToPrivSndPar(&params, &out, 2);
    EXPECT_EQ(out.l_Angle, 90);
    params.ast_Microphones[1].r_Audibility = 0; // no longer heard by the second
    EXPECT_EQ(SND_fn_rGetNormeSxd(&params), SND_fn_rDistanceToVolume(R(10)));
    SND_fn_vDeleteRendererMicroSnd(first);
    SND_fn_vDeleteRendererMicroSnd(second);
    EXPECT_EQ(SND_fn_hGetFirstRendererMicroSnd(), nullptr);
    EXPECT_EQ(SND_fn_lGetRendererMicroCountSnd(), 0);
}

TEST_F(Sound3dTest, InactiveMicrophoneCountsOnlyOnceItHasData) {
    // Created without listener data, the microphone is a valid handle but is passed over, so the
    // sound counts as silent until the data arrives.
    SND_tdhMicrophone microphone = SND_fn_hCreateRendererMicroSnd(nullptr);
    SoundPlayParams params = At(R(4), 0, {microphone});
    EXPECT_EQ(SND_fn_rGetNormeSxd(&params), SND_C_SilenceDb);
    SND_tdstListener listener{{0, 0, 0}, {0, 0, 0}, {0, 0, R(1)}, {R(1), 0, 0}};
    SND_fn_vSetRendererMicroDataSnd(microphone, &listener);
    EXPECT_EQ(SND_fn_rGetNormeSxd(&params), SND_fn_rDistanceToVolume(R(4)));
}

// An angle (type 2) is requested each time, and the resource and the flags decide whether it is
// granted. The source lies fully to the right, so a pan of 64 can come from centring and not from
// the position.
TEST_F(Sound3dTest, AStereoSampleWithoutPanIsConvertedFlatAndCentred) {
    Microphone(0);
    SoundResource *stereo = Leaf(1);
    stereo->st_Sample.uw_Channels = 2;
    SoundPlayParams params = At(R(10), 0, {SND_fn_hGetFirstRendererMicroSnd()});
    SND_tdstPrivateParams out{};
    SND_fn_vBestConvertionForSndParToPrivSndPar(&params, &out, 2, stereo);
    EXPECT_EQ(out.l_Type, 0);
    EXPECT_EQ(out.uc_Pan, 64);
    stereo->st_Sample.l_PanAllowed = 1;
    SND_fn_vBestConvertionForSndParToPrivSndPar(&params, &out, 2, stereo);
    EXPECT_EQ(out.uc_Pan, 128);
    SoundResource *mono = Leaf(2);
    SND_fn_vBestConvertionForSndParToPrivSndPar(&params, &out, 2, mono);
    EXPECT_EQ(out.l_Type, 2);
    // A sound that is not 3D is converted flat whatever the sample, and its own pan of 20 passes
    // through unchanged.
    params.ul_Flags = SND_C_ParamNot3D;
    params.uc_Pan = 20;
    SND_fn_vBestConvertionForSndParToPrivSndPar(&params, &out, 2, mono);
    EXPECT_EQ(out.l_Type, 0);
    EXPECT_EQ(out.uc_Pan, 20);
}

} // namespace
