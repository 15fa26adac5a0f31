/*
 * Builds a sound project and a bank in memory, loads them through the sound library's own loaders
 * and counts the voices that play a given sample. Start sets up the script rig, then the disks,
 * tool state and renderer callbacks, before the first load; Stop ends the sounds and unloads the
 * project before it takes those layers down.
 */
#include "support/sound_bank_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sound/library/SNDbank.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDtool.h"
#include "sound/snd_data_fixture.h"
#include "sound/sound_interface.h"
#include "tools/datakit/sound_writer.h"

namespace {

// The renderer's side of a bank load: every sample is ready at its first poll.
const SND_tdstRendererOps kRenderer = {
    [](SND_tdstSampleRecord *, const void *) { return int32_t(1); },
    [](SND_tdstSampleRecord *) { return int32_t(3); },
    snd_test::FillStoredSample,
    [](SND_tdstSampleRecord *, int32_t) {},
};

} // namespace

void SoundBankRig::Start(const std::vector<uint32_t> &editorIds) {
    SoundScriptRig::Start();
    snd_test::InstallMemoryDisks(&m_Disks);
    SND_fn_vInitToolState();
    SND_fn_bInitSndTocSnd();
    SND_SetRendererOps(&kRenderer);
    datakit::ProjectFile project;
    project.m_Kind = "BANK";
    datakit::BankFile bank;
    // Each id gets 8 zero bytes of sample data at offset 8 * i, so three ids make 24 bytes and the
    // third starts at 16.
    datakit::Bytes data(8 * editorIds.size(), 0);
    for (size_t i = 0; i < editorIds.size(); ++i) {
        bank.m_Events.push_back(datakit::PlayEvent(editorIds[i], int32_t(i)));
        datakit::StoredSample sample;
        sample.m_Id = int32_t(editorIds[i]);
        sample.m_Offset = uint32_t(8 * i);
        sample.m_AttackBytes = 8;
        bank.m_Resources.push_back(datakit::BuildSampleRecord(sample));
    }
    bank.m_SubBlocks = {{0, data}};
    m_Disks.m_Disks["sound/sound"]["gamesnd.sp0"] = datakit::BuildProject(project);
    m_Disks.m_Disks["sound/sound"]["rig.sb0"] = datakit::BuildBank(bank);
    // Indexing the map adds an empty disk, so opening this name succeeds though it holds no files.
    m_Disks.m_Disks["sound/soundlocal"];
    ASSERT_EQ(SND_fn_bLoadProjectSnd("gamesnd"), 1);
    SND_tdstBank *loaded = SND_fn_hLoadBankSnd("rig");
    ASSERT_NE(loaded, nullptr);
    // Loading advances by one update per pass; the cap of 500 turns a load that does not complete
    // into a failed assertion instead of a hang.
    for (int frame = 0; frame < 500 && loaded->l_Status != SND_C_BankLoaded; ++frame) SND_fn_vUpdateBankLoading();
    ASSERT_EQ(loaded->l_Status, SND_C_BankLoaded);
    m_Tool.m_Calls.clear();
}

void SoundBankRig::Stop() {
    SND_fn_vStopAllSounds();
    SND_fn_bUnLoadProjectSnd();
    SND_SetRendererOps(nullptr);
    SND_fn_vFreeToolState();
    SND_fn_vFreeSndTocSnd();
    snd_test::RemoveMemoryDisks();
    SoundScriptRig::Stop();
}

int32_t SoundBankRig::Played(uint32_t editorId) const {
    const std::vector<int32_t> played = m_Tool.Played();
    return int32_t(std::count(played.begin(), played.end(), int32_t(editorId)));
}
