// Set.ini replaced by something that is no settings file: loading gives the
// defaults without blocking, saving never destroys what stands there.
#include "faults/Unprivileged.h"
#include "settings/AppState.h"
#include "settings/mod_Config.h"
#include "settings/mod_Reg.h"
#include "support/FileContents.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/capability.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every setting the opposite of its default, as a user might have saved.
AppState Customised() {
    AppState state;
    state.bAlwaysOnTop = false;
    state.bAddMenu = state.bCalcString = state.bLowerHash = true;
    state.lngMDHashType = 2;
    state.lngSHAHashType = 3;
    return state;
}

const char kCustomisedIni[] = "[Set]\nAlwaysOnTop=0\nAddMenu=1\nCalcString=1\nLowerHash=1\n"
                              "MDHashType=2\nSHAHashType=3\n";

// Empty when the state holds the defaults, else which value does not.
std::string NotDefaults(const AppState& state) {
    const AppState defaults;
    std::string wrong;
    if (state.bAlwaysOnTop != defaults.bAlwaysOnTop)
        wrong += " AlwaysOnTop";
    if (state.bAddMenu != defaults.bAddMenu)
        wrong += " AddMenu";
    if (state.bCalcString != defaults.bCalcString)
        wrong += " CalcString";
    if (state.bLowerHash != defaults.bLowerHash)
        wrong += " LowerHash";
    if (state.lngMDHashType != defaults.lngMDHashType)
        wrong += " MDHashType";
    if (state.lngSHAHashType != defaults.lngSHAHashType)
        wrong += " SHAHashType";
    return wrong;
}

// What NotDefaults gives for Customised().
const char kAllChanged[] = " AlwaysOnTop AddMenu CalcString LowerHash MDHashType SHAHashType";

AppState Loaded(const std::string& ini) {
    AppState state = Customised();
    LoadSettings(state, ini);
    return state;
}

// Runs checks in a child that stays root but, with CAP_CHOWN dropped, can
// give no file away (as in a container that withholds it); reports as
// RunUnprivileged does.
std::string RunAsRootWithoutChown(const std::function<std::string()>& checks) {
    return RunInChild(
        [] {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[2]{};
            if (::syscall(SYS_capget, &header, caps) != 0)
                return std::string("capget failed");
            caps[0].effective &= ~(1u << CAP_CHOWN);
            caps[0].permitted &= ~(1u << CAP_CHOWN);
            if (::syscall(SYS_capset, &header, caps) != 0)
                return std::string("capset failed");
            return std::string();
        },
        checks);
}

std::string OwnerOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
}

// A small file system of its own, mounted for one scope (root only): ext2 on
// a loop device, which reserves no room ahead (no fallocate, as exFAT, NFSv3
// and many FUSE file systems), where the tools for it are at hand; else a
// tmpfs. Mounted() is false where mounting is not allowed.
class ScopedSmallDisk {
public:
    explicit ScopedSmallDisk(const std::string& folder) : m_folder(folder) {
        if (::mkdir(folder.c_str(), 0755) != 0)
            return;
        const std::string image = folder + ".img";
        const std::string ext2 = "truncate -s 1M '" + image + "' && mke2fs -q -t ext2 -b 4096 '" +
                                 image + "' 2>/dev/null && mount -o loop '" + image + "' '" +
                                 folder + "' 2>/dev/null";
        m_mounted = std::system(ext2.c_str()) == 0 ||
                    ::mount("quorbix-test", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (m_mounted)
            ::chmod(folder.c_str(), 0755);
    }
    ~ScopedSmallDisk() {
        // The loop device goes with the last unmount.
        if (m_mounted)
            ::umount2(m_folder.c_str(), 0);
    }
    ScopedSmallDisk(const ScopedSmallDisk&) = delete;
    ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// Fills the file system that holds `path` with a new file there, to the last byte.
void FillUp(const std::string& path) {
    std::ofstream filler(path, std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush())
        ;
    filler.clear();
    while (filler.put('f') && filler.flush())
        ;
}

} // namespace

TEST(SettingsFileFaults, WhatIsNoSettingsFileLoadsAsDefaultsAndSurvivesASave) {
    struct Row {
        const char* name;
        std::function<void(const std::string& ini)> make;
        bool saved;                                       // SaveSettings' answer
        std::function<bool(const std::string& ini)> kept; // what stands there afterwards
    };
    const Row rows[] = {
        {"folder", [](const std::string& ini) { fs::create_directory(ini); }, false,
         [](const std::string& ini) { return fs::is_directory(ini) && fs::is_empty(ini); }},
        {"FIFO without writer",
         [](const std::string& ini) { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, false,
         [](const std::string& ini) { return fs::is_fifo(ini); }},
        {"100 MB file with settings at its start",
         [](const std::string& ini) {
             std::ofstream(ini) << kCustomisedIni;
             fs::resize_file(ini, 100u << 20);
         },
         false,
         [](const std::string& ini) {
             return fs::file_size(ini) == 100u << 20 &&
                    ReadAll(ini).compare(0, sizeof kCustomisedIni - 1, kCustomisedIni) == 0;
         }},
        // A link whose file is yet to be made (as dotfile managers leave them):
        // saving makes the file it names and keeps the link.
        {"dangling link", [](const std::string& ini) { fs::create_symlink("kept/Set.ini", ini); },
         true,
         [](const std::string& ini) {
             return fs::is_symlink(ini) &&
                    ReadAll((fs::path(ini).parent_path() / "kept/Set.ini").string()) ==
                        kCustomisedIni;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
        const std::string ini = IniFilePath(dir.File("program"));
        ASSERT_TRUE(fs::create_directories(fs::path(ini).parent_path()));
        row.make(ini);
        EXPECT_EQ(NotDefaults(Loaded(ini)), "");
        EXPECT_EQ(SaveSettings(Customised(), ini), row.saved);
        EXPECT_TRUE(row.kept(ini));
        EXPECT_EQ(NotDefaults(Loaded(ini)), row.saved ? kAllChanged : "");
    }
}

// A file its owner may write but not read: loading gives the defaults, and
// saving refuses, since replacing it would lose what could not be read.
TEST(SettingsFileFaults, FileWithoutReadPermissionIsNeitherReadNorReplaced) {
    TempDir dir;
    ASSERT_EQ(::chown(dir.Path().c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
    const std::string report = RunUnprivileged([&] {
        ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
        const std::string ini = IniFilePath(dir.File("program"));
        fs::create_directories(fs::path(ini).parent_path());
        std::ofstream(ini) << kCustomisedIni;
        if (::chmod(ini.c_str(), 0200) != 0 || ::access(ini.c_str(), R_OK) == 0)
            return std::string("the file is still readable");
        if (std::string wrong = NotDefaults(Loaded(ini)); !wrong.empty())
            return "loaded, not defaults:" + wrong;
        if (SaveSettings(AppState{}, ini))
            return std::string("saved over a file it could not read");
        ::chmod(ini.c_str(), 0600);
        if (ReadAll(ini) != kCustomisedIni)
            return std::string("the file changed");
        if (std::distance(fs::directory_iterator(fs::path(ini).parent_path()),
                          fs::directory_iterator()) != 1)
            return std::string("a temporary file was left");
        return std::string();
    });
    EXPECT_EQ(report, "");
}

// A portable Set.ini the user may write, in a program folder that takes no new
// file: no temporary file can be made beside it, so it is rewritten in place.
// What could not be read in full, or may not be written, is still never
// written over, and neither is a file that a size limit would cut short.
TEST(SettingsFileFaults, PortableFileInALockedFolderIsRewrittenInPlace) {
    const std::string defaults = "; portable copy\n[Set]\nAlwaysOnTop=1\nAddMenu=0\n"
                                 "CalcString=0\nLowerHash=0\nMDHashType=0\nSHAHashType=0\n";
    const std::string saved = "; portable copy\n[Set]\nAlwaysOnTop=0\nAddMenu=1\n"
                              "CalcString=1\nLowerHash=1\nMDHashType=2\nSHAHashType=3\n";
    struct Row {
        const char* name;
        mode_t mode;
        std::string before;
        rlim_t sizeLimit; // 0: none
        bool written;
        std::string after;
    };
    const Row rows[] = {
        {"same length", 0644, defaults, 0, true, saved},
        {"shorter than before", 0600,
         "[Set]\nAlwaysOnTop=000000001\nAddMenu=000000000\nCalcString=000000000\n"
         "LowerHash=000000000\nMDHashType=000000000\nSHAHashType=000000000\n",
         0, true, kCustomisedIni},
        {"longer than before", 0644, "[Set]\n", 0, true, kCustomisedIni},
        {"size limit below the new length", 0644, "[Set]\n", 16, false, "[Set]\n"},
        {"may be written, not read", 0200, defaults, 0, false, defaults},
        {"read-only", 0444, defaults, 0, false, defaults},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ASSERT_EQ(::chown(dir.Path().c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
        // The program folder is root's; the user may only read it.
        const std::string program = dir.File("program");
        ASSERT_EQ(::mkdir(program.c_str(), 0755), 0);
        const std::string ini = program + "/Set.ini";
        std::ofstream(ini, std::ios::binary) << row.before;
        ASSERT_EQ(::chown(ini.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
        ASSERT_EQ(::chmod(ini.c_str(), row.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(ini.c_str(), &before), 0);

        const std::string report = RunUnprivileged([&] {
            ScopedEnv config("XDG_CONFIG_HOME", dir.File("config"));
            if (IniFilePath(program) != ini)
                return "not the portable file: " + IniFilePath(program);
            if (::access(program.c_str(), W_OK) == 0)
                return std::string("the program folder is writable");
            if (row.sizeLimit) {
                struct rlimit limit {
                    row.sizeLimit, row.sizeLimit
                };
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (SaveSettings(Customised(), ini) != row.written)
                return std::string(row.written ? "not saved" : "saved");
            if (row.written && NotDefaults(Loaded(ini)) != kAllChanged)
                return "loaded back:" + NotDefaults(Loaded(ini));
            return std::string();
        });
        EXPECT_EQ(report, "");
        EXPECT_EQ(ReadAll(ini), row.after);
        struct stat after {};
        ASSERT_EQ(::stat(ini.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, rewritten";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, UnprivilegedUid());
        EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 1)
            << "nothing else in the folder";
    }
}

// Run as root with the user's HOME kept (sudo -E), the first save makes the
// settings folder and file in the user's home: they must stay the user's, or
// the user could never save settings again. Where they cannot be given to the
// user, nothing is written, and the caller hears why.
TEST(SettingsFileFaults, RunAsRootInAUsersHomeNewSettingsStayTheUsers) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    const std::string user =
        std::to_string(UnprivilegedUid()) + ":" + std::to_string(UnprivilegedGid());
    struct Row {
        const char* name;
        bool mayChown;
    };
    for (const Row row : {Row{"may give files away", true}, Row{"without CAP_CHOWN", false}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string home = dir.File("home");
        ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
        ASSERT_EQ(::chown(home.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
        ScopedEnv homeEnv("HOME", home);
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv data("XDG_DATA_HOME", std::nullopt);
        const std::string ini = IniFilePath(dir.File("program"));
        ASSERT_EQ(ini, home + "/.config/quorbix/Set.ini");

        auto save = [&] {
            bool refused = false;
            const bool saved = SaveSettings(Customised(), ini, &refused);
            if (saved != row.mayChown || refused == row.mayChown)
                return std::string(saved ? "saved" : "not saved") +
                       (refused ? ", owner refused" : "");
            return std::string();
        };
        EXPECT_EQ(row.mayChown ? save() : RunAsRootWithoutChown(save), "");
        if (row.mayChown) {
            for (const std::string& made : {home + "/.config", home + "/.config/quorbix", ini})
                EXPECT_EQ(OwnerOf(made), user) << made;
            EXPECT_EQ(NotDefaults(Loaded(ini)), kAllChanged);
            // The context-menu files in the same home, likewise.
            ASSERT_TRUE(SetShellMenu(true, dir.File("program/quorbix"), home));
            EXPECT_EQ(OwnerOf(home + "/.local/share/quorbix/quorbix-open"), user);
            EXPECT_EQ(OwnerOf(home + "/.local"), user);
        } else {
            EXPECT_TRUE(fs::is_empty(home)) << "nothing is left that the user cannot remove";
        }
    }
}

// A portable Set.ini rewritten in place on a full disk: the new tail is
// written before any old byte is touched, so the disk's end stops the save
// with the old file whole, also on a file system that reserves no room ahead.
// With room again the same save works.
TEST(SettingsFileFaults, APortableFileRewrittenInPlaceSurvivesAFullDisk) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string program = dir.File("program");
    ScopedSmallDisk disk(program);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    // Old content ending just short of a block: the new keys need one more.
    const std::string before = "; " + std::string(4080, 'x') + "\n[Set]\n";
    const std::string ini = program + "/Set.ini";
    std::ofstream(ini, std::ios::binary) << before;
    ASSERT_EQ(::chown(ini.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
    const std::string filler = dir.File("program/filler");
    FillUp(filler);

    auto save = [&] {
        ScopedEnv config("XDG_CONFIG_HOME", dir.File("config"));
        if (IniFilePath(program) != ini)
            return "not the portable file: " + IniFilePath(program);
        return std::string(SaveSettings(Customised(), ini) ? "saved" : "not saved");
    };
    EXPECT_EQ(RunUnprivileged(save), "not saved");
    EXPECT_EQ(ReadAll(ini), before) << "the old file, whole";
    ASSERT_EQ(::unlink(filler.c_str()), 0);
    EXPECT_EQ(RunUnprivileged(save), "saved");
    EXPECT_EQ(NotDefaults(Loaded(ini)), kAllChanged);
    EXPECT_EQ(ReadAll(ini).substr(0, before.size() - 6), before.substr(0, before.size() - 6));
}
