/*
 * Runs the process from its entry to its exit code. The shared error code steers it: a step that
 * fails sets the code and returns, and the code after it checks before going on. APP_StartUp first
 * proves that the folder can be written and opens the log, then StartUpChecked does the rest.
 * APP_ShutDown runs after a failed start too, so it has to cope with parts that were not created.
 */
#include "app/startup.h"

#include "app/app_state.h"
#include "app/datapack.h"
#include "app/engine_start.h"
#include "app/game_settings.h"
#include "app/render_links.h"
#include "app/local_settings.h"
#include "app/main_loop.h"
#include "app/profiles.h"
#include "app/single_app_mutex.h"
#include "app/video.h"
#include "app/watchdog.h"
#include "app/window.h"
#include "base/log.h"
#include "base/file/filemanager.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sound/sound_interface.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// APP_ShutDown kills the timer by this same number.
constexpr uintptr_t kHeartbeatTimer = 77;
constexpr uint32_t kHeartbeatPeriodMs = 1000;
constexpr const char *kCaption = "Vantor of Quellar";
// The game folder takes no file: nothing the run does would be kept.
constexpr int32_t kUnwritableFolder = 102;
constexpr const char *kRule = "-----------------------------------------------------------------------\n";

bool GameFileExists(const char *name) { return zyl::FileManager::GetInstance()->FileExists(name); }

void PauseWatchdog() {
    if (Watchdog *watchdog = Watchdog::Global()) watchdog->PauseOn();
}

void WriteStartBanner() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 are printed as 2025-01.
    localtime_r(&now, &local);
    LOG_Printf("%s", kRule);
    LOG_Printf("- Vantor Of Quellar : The Vells of Time started on %hu-%02hu-%02hu at %hu:%02hu:%02hu\n",
               (unsigned short)(local.tm_year + 1900), (unsigned short)(local.tm_mon + 1), (unsigned short)local.tm_mday,
               (unsigned short)local.tm_hour, (unsigned short)local.tm_min, (unsigned short)local.tm_sec);
    LOG_Printf("%s", kRule);
    LOG_Printf("\n");
}

// Takes the error as a number because later calls may overwrite errno before the box is built.
void ReportUnwritableFolder(int error) {
    char text[1024];
    std::snprintf(text, sizeof text, "Vantor cannot write to the game folder %s (%s)", APP_GetWorkingDirectory(),
                  std::strerror(error));
    plat::MessageBox(text, kCaption, plat::MB_OK | plat::MB_ICONERROR);
    APP_SetErrorCode(kUnwritableFolder);
}

// Has to run before this run writes "VantorSM", or it would find its own marker and take it for a
// crash. It also needs the local settings loaded, as the question's text comes from them. The
// -safe switch settles the matter without asking.
void DecideSafeMode() {
    if (std::strstr(APP_GetCommandLine(), "-safe")) {
        LOG_Printf("Running with the -safe command line\n");
        APP_SetSafeMode();
        return;
    }
    if (!APP_CrashMarkerExists()) return;
    LOG_Printf("Last execution crashed: ");
    const char *text = g_pLocalSettings ? g_pLocalSettings->GetText("Messages", "SafeMode") : "";
    int answer = plat::MessageBox(text, kCaption, plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_SYSTEMMODAL);
    if (answer == plat::IDYES) {
        LOG_Printf("User choosed to load the safe mode profile\n");
        APP_SetSafeMode();
    } else {
        LOG_Printf("User choosed not to load the safe mode profile\n");
    }
}

// Called twice by StartUpChecked, before the main window is created and again after
// ENG_InitApplication. The safe profile is loaded second both times.
void LoadProfiles() {
    PCHD_LoadDefaultProfile();
    if (APP_IsSafeMode()) PCHD_LoadSafeProfile();
}

// The steps of start-up after the log is open; the instance mutex lives until
// this returns, on every path.
void StartUpChecked() {
    APP_OpenDataArchives();
    if (APP_GetErrorCode()) return;

    SingleAppMutex game("QOR_Game");
    if (game.Existed()) {
        plat::MessageBox("The game is already running", kCaption, plat::MB_OK | plat::MB_ICONERROR);
        APP_SetErrorCode(100);
        return;
    }
    // Creating the mutex also takes the name, so it is closed at once; Existed still answers from
    // what the constructor recorded.
    SingleAppMutex launcher("QOR_Launcher");
    bool launched = launcher.Existed();
    launcher.Close();
    if (!launched) {
        plat::MessageBox("You must start the game with VantorOfQuellar.EXE", kCaption, plat::MB_OK | plat::MB_ICONERROR);
        APP_SetErrorCode(101);
        return;
    }

    SNDITF_SoundDisabled = 0;
    LOA_gb_SpeedMode = true;
    g_pLocalSettings = new PCLocalSettings();
    if (!g_pLocalSettings->Load()) {
        LOG_Printf("Unable to initialize the local settings manager\n");
        APP_SetErrorCode(1000);
        return;
    }
    ENG_InitModules();
    if (APP_GetErrorCode()) return;
    g_pGameSettings = new GameSettingsMgr();
    g_pGameSettings->ReadHardwareIni();
    APP_InstallRenderLinks();
    DecideSafeMode();
    // From here a run that dies leaves the marker behind, because only APP_ShutDown deletes it.
    if (!plat::WriteWholeFile("VantorSM", "", 0)) return ReportUnwritableFolder(errno);
    // Checked before opening so that a missing archive ends the start with its own code, 200.
    if (!GameFileExists("Vantor.BF")) {
        APP_SetErrorCode(200);
        return;
    }
    BIG_SetVersionIndex(4);
    BIG_Open(plat::ResolveGamePath("Vantor.BF").c_str());
    LoadProfiles();
    APP_CreateMainWindow();
    if (APP_GetErrorCode()) return;
    PCVideoIntro::OpenLogoMovies();
    ENG_InitApplication();
    if (APP_GetErrorCode()) return;
    LoadProfiles();
    // The timer is tied to the main window, so it comes after the window's creation. The watchdog
    // wakes only once the timer that feeds it is set.
    plat::SetTimer(APP_gpo_MainWindow, kHeartbeatTimer, kHeartbeatPeriodMs, APP_HeartbeatTimerProc);
    if (Watchdog *watchdog = Watchdog::Global()) watchdog->PauseOff();
}

} // namespace

int WinMain(const char *startedPath, const char *commandLine) {
    // Comes first because the file names used from here on, such as "QOR.LOG", are relative to
    // this folder.
    plat::SetCurrentDirectory(plat::FolderOf(startedPath).c_str());
    APP_SetCommandLine(commandLine);
    APP_StartUp();
    if (APP_GetErrorCode() == 0) APP_MainLoop();
    APP_ShutDown();
    // Read again after shutdown, so a code set during the main loop also reaches the launcher.
    return APP_GetErrorCode();
}

void APP_StartUp() {
    Watchdog *watchdog = Watchdog::Global();
    // Start-up sends no beats, so the watchdog must rest. A start that fails leaves it paused.
    if (watchdog && !watchdog->IsPaused()) watchdog->PauseOn();
    // A folder that keeps the files of an earlier run, or takes no log, would
    // let this run pass for one that worked: it ends here.
    int error = 0;
    // Both deletions are tried, and the first error is the one reported.
    for (const char *name : {"QOR.LOG", "QORError.DAT"})
        if (!plat::DeleteFileIfPresent(name) && !error) error = errno;
    APP_SetMovieFolder("Video\\");
    LOG_Restart();
    // A log that did not open may leave errno at 0; EACCES then stands in, since 0 would read as
    // no error.
    if (!error && !LOG_IsOpen()) error = errno ? errno : EACCES;
    WriteStartBanner();
    if (error) return ReportUnwritableFolder(error);
    StartUpChecked();
}

// The first missing file decides the code: with Sound.BIG there and Sound.FAT gone it is 400. The
// data pack is created only when the whole table is present, so g_pDataPack stays null otherwise.
void APP_OpenDataArchives() {
    static const struct {
        const char *name;
        int32_t code;
    } required[] = {
        {"QORData.BF", 300},           {"Sound/Sound.BIG", 400},      {"Sound/Sound.FAT", 400},
        {"Sound/SoundLocal.BIG", 401}, {"Sound/SoundLocal.FAT", 401},
    };
    for (const auto &file : required) {
        if (!GameFileExists(file.name)) {
            APP_SetErrorCode(file.code);
            return;
        }
    }
    g_pDataPack = new DataPack();
    g_pDataPack->Open("QORData", true);
}

// The beat comes from the window's timer, so it stops once timers are no longer served.
void APP_HeartbeatTimerProc(plat::Window *, unsigned, uintptr_t, uint32_t) {
    if (Watchdog *watchdog = Watchdog::Global()) watchdog->Beat();
}

void APP_ShutDown() {
    // Paused before the timer goes, as no beats follow.
    PauseWatchdog();
    plat::KillTimer(APP_gpo_MainWindow, kHeartbeatTimer);
    // After an error the stored profile is left as it was.
    if (APP_GetErrorCode() == 0) PCHD_WriteDefaultProfile();
    PCVideoIntro::Delete();
    // A movie still playing (a quit during the start-up movies) stops before
    // the sound engine closes: its sound service thread feeds that engine's device.
    VIDEO_Close();
    delete g_pGameSettings;
    // Cleared because other code tests these pointers, as OptionWord does for the settings.
    g_pGameSettings = nullptr;
    delete g_pLocalSettings;
    g_pLocalSettings = nullptr;
    ENG_CloseModules();
    ENG_CloseApplication();
    if (g_pDataPack) {
        g_pDataPack->Close();
        delete g_pDataPack;
        g_pDataPack = nullptr;
    }
    BIG_Close();
    APP_DestroyMainWindow();
    // Comes last, so a crash during shutdown still leaves the marker.
    plat::DeleteFile("VantorSM");
}
