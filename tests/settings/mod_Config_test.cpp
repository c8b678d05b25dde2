/*
 * Checks that settings survive the trip between an AppState and an INI file, and that the file is
 * looked for in the right folder. The fixture tests put raw bytes at m_ini or let SaveSettings
 * create them, read them back with LoadSettings, and compare fields or the exact bytes of the
 * file. Load first fills the state with values unlike the defaults, so a field the loader left
 * alone shows up. One test runs a second thread that keeps replacing the file during loads, and
 * the last sets the environment itself to walk through the order of fallbacks.
 */
#include "settings/mod_Config.h"

#include "settings/AppState.h"
#include "support/FileContents.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every test runs with HOME and XDG_CONFIG_HOME inside its own temp folder.
class ConfigTest : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers below call m_dir.File. Members are destroyed in
    // reverse order, so the two environment overrides end before the folder object does.
    TempDir m_dir;
    ScopedEnv m_home{"HOME", m_dir.File("home")};
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.File("config")};
    // Where IniFilePath points under the XDG_CONFIG_HOME set above, which the first test asserts.
    // The folder is not made here, so a test that writes the file itself must create the parent
    // first.
    std::string m_ini = m_dir.File("config/quorbix/Set.ini");

    AppState Load() {
        AppState state;
        // Start from the opposite of every default, so each value is really read.
        state.bAlwaysOnTop = false;
        state.bAddMenu = state.bCalcString = state.bLowerHash = true;
        state.lngMDHashType = state.lngSHAHashType = 1;
        state.listAlgorithms = {"SHA1"};
        LoadSettings(state, m_ini);
        return state;
    }
};

} // namespace

TEST_F(ConfigTest, FirstSaveWritesTheDefaults) {
    AppState state = Load();
    EXPECT_TRUE(state.bAlwaysOnTop);
    EXPECT_FALSE(state.bAddMenu);
    EXPECT_FALSE(state.bCalcString);
    EXPECT_FALSE(state.bLowerHash);
    EXPECT_EQ(state.lngMDHashType, 0);
    EXPECT_EQ(state.lngSHAHashType, 0);
    EXPECT_TRUE(state.listAlgorithms.empty());

    ASSERT_EQ(IniFilePath(m_dir.File("program")), m_ini);
    // Nothing in this test made config/quorbix, so the save has to create the folder. The empty
    // algorithm list is expected to leave out its key altogether instead of writing an empty
    // value.
    ASSERT_TRUE(SaveSettings(AppState{}, m_ini));
    EXPECT_EQ(ReadAll(m_ini), "[Set]\nAlwaysOnTop=1\nAddMenu=0\nCalcString=0\nLowerHash=0\n"
                              "MDHashType=0\nSHAHashType=0\n");
}

TEST_F(ConfigTest, ReadsBooleansAsNonZeroAndWritesThemAsOneOrZero) {
    fs::create_directories(fs::path(m_ini).parent_path());
    // 7 and -1 both count as true and come back from the save as 1. The two hash type keys are
    // missing here and the save below adds them with 0.
    std::ofstream(m_ini) << "[Set]\nAlwaysOnTop=7\nAddMenu=-1\nCalcString=0\nLowerHash=x\n";
    AppState state = Load();
    EXPECT_TRUE(state.bAlwaysOnTop);
    EXPECT_TRUE(state.bAddMenu);
    EXPECT_FALSE(state.bCalcString);
    EXPECT_FALSE(state.bLowerHash) << "no digits read as 0";
    ASSERT_TRUE(SaveSettings(state, m_ini));
    EXPECT_EQ(ReadAll(m_ini), "[Set]\nAlwaysOnTop=1\nAddMenu=1\nCalcString=0\nLowerHash=0\n"
                              "MDHashType=0\nSHAHashType=0\n");
}

TEST_F(ConfigTest, AlgorithmIndicesOutsideTheirRangeBecomeZero) {
    struct Row {
        const char* key;
        const char* value;
        std::int32_t md, sha;
    };
    // The limits lie between neighbouring rows: MDHashType keeps 2 and drops 3, SHAHashType keeps
    // 14 and drops 15. Load presets both fields to 1, so a 0 here was really set by the loader and
    // is not a leftover.
    const Row rows[] = {
        {"MDHashType", "2", 2, 0},    {"MDHashType", "3", 0, 0},    {"MDHashType", "7", 0, 0},
        {"MDHashType", "-1", 0, 0},   {"SHAHashType", "3", 0, 3},   {"SHAHashType", "-1", 0, 0},
        {"SHAHashType", "4", 0, 4},   {"SHAHashType", "11", 0, 11}, {"SHAHashType", "12", 0, 12},
        {"SHAHashType", "14", 0, 14}, {"SHAHashType", "15", 0, 0},
    };
    fs::create_directories(fs::path(m_ini).parent_path());
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before Load opens it. Opening it again truncates, so no row sees the previous
        // one.
        std::ofstream(m_ini) << "[Set]\n" << row.key << "=" << row.value << "\n";
        AppState state = Load();
        EXPECT_EQ(state.lngMDHashType, row.md);
        EXPECT_EQ(state.lngSHAHashType, row.sha);
    }
}

// The file list's columns, by the table's names beside the designed keys; a
// value that is not wholly names of the table is no choice.
TEST_F(ConfigTest, TheListsColumnsRoundTripAndABrokenValueIsNoChoice) {
    using Names = std::vector<std::string>;
    const struct {
        const char* value;
        Names read;
    } cases[] = {
        {"MD5,SHA256,CRC32", {"MD5", "SHA256", "CRC32"}},
        {"CRC32, SHA3-256 ,MD5", {"MD5", "SHA3-256", "CRC32"}}, // blanks; table order
        {"SHA512/256", {"SHA512/256"}},
        {"\"SHA256\"", {"SHA256"}},
        {"", {}},
        {",", {}},
        {"MD5,,CRC32", {}},
        {"MD5,", {}},
        {"md5", {}}, // the table's names as they are
        {"MD5,NOSUCH", {}},
        {"MD5,MD5", {}},
        {"MD5;SHA1", {}},
    };
    fs::create_directories(fs::path(m_ini).parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The valid MDHashType beside the list shows that a refused list does not cost the other
        // keys their values. Load presets the list to SHA1, so an empty result means it was
        // cleared.
        std::ofstream(m_ini) << "[Set]\nMDHashType=2\nListAlgorithms=" << c.value << "\n";
        const AppState state = Load();
        EXPECT_EQ(state.listAlgorithms, c.read);
        EXPECT_EQ(state.lngMDHashType, 2);
    }
    AppState chosen;
    chosen.listAlgorithms = {"SHA1", "BLAKE2b-512", "CRC32"};
    // Starts the save without a file, so the expected text shows the writer's own key order with
    // nothing kept from the loop above.
    fs::remove(m_ini);
    ASSERT_TRUE(SaveSettings(chosen, m_ini));
    EXPECT_EQ(ReadAll(m_ini),
              "[Set]\nAlwaysOnTop=1\nAddMenu=0\nCalcString=0\nLowerHash=0\n"
              "MDHashType=0\nSHAHashType=0\nListAlgorithms=SHA1,BLAKE2b-512,CRC32\n");
    // Reading returns table order, as the CRC32, SHA3-256, MD5 case shows, so this equality needs
    // the chosen names to stand in table order already.
    EXPECT_EQ(Load().listAlgorithms, chosen.listAlgorithms);
}

TEST_F(ConfigTest, PartialFileKeepsDefaultsForMissingKeys) {
    fs::create_directories(fs::path(m_ini).parent_path());
    // With CRLF endings the carriage return follows the digits, and "1\r" and "2\r" must still
    // read as 1 and 2.
    std::ofstream(m_ini) << "[Set]\r\nLowerHash=1\r\nSHAHashType=2\r\n";
    AppState state = Load();
    EXPECT_TRUE(state.bAlwaysOnTop);
    EXPECT_FALSE(state.bAddMenu);
    EXPECT_FALSE(state.bCalcString);
    EXPECT_TRUE(state.bLowerHash);
    EXPECT_EQ(state.lngMDHashType, 0);
    EXPECT_EQ(state.lngSHAHashType, 2);
}

TEST_F(ConfigTest, SaveKeepsUnknownSectionsKeysAndComments) {
    fs::create_directories(fs::path(m_ini).parent_path());
    const std::string before = "; my notes\r\n[Window]\r\nLeft=10\r\n\r\n[Set]\r\n"
                               "LowerHash=1\r\nExtra=yes\r\n; end of Set\r\n\r\n[Zeta]\r\nz=1\r\n";
    std::ofstream(m_ini, std::ios::binary) << before;
    AppState state = Load();
    state.lngMDHashType = 2;
    ASSERT_TRUE(SaveSettings(state, m_ini));
    // LowerHash is rewritten where it stood. The five missing keys go after the last comment of
    // [Set] but before the blank line that parts it from [Zeta], and they take over the file's
    // CRLF endings.
    EXPECT_EQ(ReadAll(m_ini), "; my notes\r\n[Window]\r\nLeft=10\r\n\r\n[Set]\r\n"
                              "LowerHash=1\r\nExtra=yes\r\n; end of Set\r\n"
                              "AlwaysOnTop=1\r\nAddMenu=0\r\nCalcString=0\r\n"
                              "MDHashType=2\r\nSHAHashType=0\r\n\r\n[Zeta]\r\nz=1\r\n");
}

TEST_F(ConfigTest, SaveReportsFailureAndKeepsTheOldFile) {
    fs::create_directories(fs::path(m_ini).parent_path());
    std::ofstream(m_ini) << "[Set]\nAddMenu=1\n";
    // The folder stays writable, so a save that merely renamed a new file over this one would
    // succeed. The test demands that a read-only file is respected.
    fs::permissions(m_ini, fs::perms::owner_read);
    EXPECT_FALSE(SaveSettings(AppState{}, m_ini));
    EXPECT_EQ(ReadAll(m_ini), "[Set]\nAddMenu=1\n");
}

// Another instance saving while this one loads: every load gives one save's
// settings whole, never some keys of each.
TEST_F(ConfigTest, ALoadDuringAnotherSaveGivesOneSaveWhole) {
    const std::string a = "[Set]\nAlwaysOnTop=1\nAddMenu=1\nCalcString=1\nLowerHash=1\n"
                          "MDHashType=2\nSHAHashType=3\n";
    const std::string b = "[Set]\nAlwaysOnTop=0\nAddMenu=0\nCalcString=0\nLowerHash=0\n"
                          "MDHashType=0\nSHAHashType=0\n";
    fs::create_directories(m_dir.File("config/quorbix"));
    const auto write = [this](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    write(m_dir.File("a"), a);
    write(m_dir.File("b"), b);
    write(m_ini, a);
    std::atomic<bool> done{false};
    // Replaced atomically, as every save replaces it, as fast as it goes.
    std::thread saver([&] {
        for (bool first = false; !done; first = !first) {
            // The copy is made in the same folder as the target, so the rename stays within one
            // file system and swaps the file in one step. A reader opens either the old file or
            // the new one.
            fs::copy_file(m_dir.File(first ? "a" : "b"), m_ini + ".new",
                          fs::copy_options::overwrite_existing);
            fs::rename(m_ini + ".new", m_ini);
        }
    });
    int mixed = 0;
    for (int i = 0; i < 3000; ++i) {
        // A default state has AlwaysOnTop alone set, so a load that found no file and kept the
        // defaults would count 1 below and be reported as mixed.
        AppState state;
        LoadSettings(state, m_ini);
        // Six comparisons each add 1 for the bytes of a and 0 for those of b. A whole load
        // therefore gives 6 or 0, and a sum from 1 to 5 means that keys of both were read.
        const int ones = state.bAlwaysOnTop + state.bAddMenu + state.bCalcString +
                         state.bLowerHash + (state.lngMDHashType == 2) +
                         (state.lngSHAHashType == 3);
        mixed += ones != 0 && ones != 6;
    }
    // Must come before the join, since the saver loops until it sees the flag.
    done = true;
    saver.join();
    EXPECT_EQ(mixed, 0);
}

TEST(ConfigLocation, FollowsPortableThenXdgThenHome) {
    TempDir dir;
    const std::string program = dir.File("program");
    fs::create_directories(program);
    struct passwd* entry = ::getpwuid(::getuid());
    // getpwuid may return null, and so may its pw_dir; the row without HOME then expects an empty
    // path.
    const std::string passwdHome = entry && entry->pw_dir ? entry->pw_dir : "";

    struct Row {
        const char* name;
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const Row rows[] = {
        {"XDG_CONFIG_HOME", dir.File("xdg"), dir.File("home"), dir.File("xdg/quorbix/Set.ini")},
        {"trailing slash", dir.File("xdg/"), dir.File("home"), dir.File("xdg/quorbix/Set.ini")},
        {"relative XDG_CONFIG_HOME is ignored", std::string("rel"), dir.File("home"),
         dir.File("home/.config/quorbix/Set.ini")},
        {"empty XDG_CONFIG_HOME", std::string(), dir.File("home"),
         dir.File("home/.config/quorbix/Set.ini")},
        {"no XDG_CONFIG_HOME", std::nullopt, dir.File("home"),
         dir.File("home/.config/quorbix/Set.ini")},
        {"no HOME either", std::nullopt, std::nullopt,
         passwdHome.empty() ? "" : passwdHome + "/.config/quorbix/Set.ini"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both overrides live for one round of the loop, so a row's unset or empty variable does
        // not leak into the next.
        ScopedEnv xdg("XDG_CONFIG_HOME", row.xdg);
        ScopedEnv home("HOME", row.home);
        EXPECT_EQ(IniFilePath(program), row.expected);
    }

    ScopedEnv xdg("XDG_CONFIG_HOME", dir.File("xdg"));
    fs::create_directory(program + "/Set.ini");
    EXPECT_EQ(IniFilePath(program), dir.File("xdg/quorbix/Set.ini")) << "a folder is no Set.ini";
    fs::remove(program + "/Set.ini");
    std::ofstream(program + "/Set.ini") << "[Set]\n";
    EXPECT_EQ(IniFilePath(program), program + "/Set.ini") << "portable use";
    EXPECT_EQ(IniFilePath(program + "/"), program + "/Set.ini");
}
