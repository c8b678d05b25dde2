#include "settings/mod_Reg.h"

#include "engines/ChecksumListNames.h"
#include "platform/AtomicFile.h"
#include "platform/UserFolders.h"
#include "platform/mod_Main.h"
#include "settings/MenuQuoting.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every file we write carries this text; only files that carry it are ours
// to overwrite or delete.
const std::string kMarker =
    "Written by Quorbix; removed when the context-menu entry is turned off.";
const std::string kScriptMarkerLine = "# " + kMarker + "\n";
// The launcher also records the folders that were made for the entries (as
// paths under the home folder), so that turning the entry off removes them
// again when nothing else came to live in them, and no folder of the user's.
const std::string kMadeFolderLine = "# Folder made for the entries: ";
// Thunar drops comments when it rewrites uca.xml itself; the ids survive.
const std::string kThunarIdElement = "<unique-id>quorbix-context-menu</unique-id>";
const std::string kThunarCheckIdElement = "<unique-id>quorbix-check-list</unique-id>";
const std::string kThunarSkeleton =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";

constexpr std::size_t kMaxMenuFileBytes = std::size_t{1024} * 1024;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kScriptMode = 0755;
constexpr mode_t kDataMode = 0644;

struct MenuPaths {
    std::string home;
    std::string launcherFolder;
    std::string launcher;
    std::string kdeServiceMenu;
    std::string nautilusScript;
    std::string cajaScript;
    std::string nemoAction;
    std::string nemoCheckAction;
    std::string thunarActions;
};

MenuPaths PathsUnder(std::string home) {
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    MenuPaths p;
    p.home = home;
    p.launcherFolder = home + "/.local/share/quorbix";
    p.launcher = p.launcherFolder + "/quorbix-open";
    p.kdeServiceMenu = home + "/.local/share/kio/servicemenus/quorbix.desktop";
    p.nautilusScript = home + "/.local/share/nautilus/scripts/Quorbix";
    p.cajaScript = home + "/.config/caja/scripts/Quorbix";
    p.nemoAction = home + "/.local/share/nemo/actions/quorbix.nemo_action";
    p.nemoCheckAction = home + "/.local/share/nemo/actions/quorbix-check.nemo_action";
    p.thunarActions = home + "/.config/Thunar/uca.xml";
    return p;
}

// True when both paths (links followed) name the one file.
bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// ---- the file contents -------------------------------------------------

std::string LauncherScript(const std::string& program, const std::set<std::string>& madeFolders) {
    const std::string quoted = ShellSingleQuote(program);
    std::string record;
    for (const std::string& folder : madeFolders)
        record += kMadeFolderLine + folder + "\n";
    return "#!/bin/sh\n" + kScriptMarkerLine + record +
           "# Starts Quorbix on the files given: one opens the main window, several\n"
           "# the file list; after --check, the check of the one checksum list given.\n"
           "# A \"--\" first (put there by the scripts of file managers that hand over\n"
           "# bare names) keeps a name such as \"--check\" a name. A relative name is\n"
           "# made absolute (so no name reads as an option) against the caller's\n"
           "# folder. A file URI (how Nemo hands a file over whole) is turned back\n"
           "# into its path, byte for byte: every %XX becomes a printf octal escape.\n"
           "# Only URIs of this machine name a file: no host, or \"localhost\"\n"
           "# (RFC 8089); any other starts nothing.\n"
           "check=\n"
           "case ${1-} in\n"
           "--check)\n"
           "    check=1\n"
           "    shift\n"
           "    ;;\n"
           "--) shift ;;\n"
           "esac\n"
           "count=$#\n"
           "while [ \"$count\" -gt 0 ]; do\n"
           "    arg=$1\n"
           "    shift\n"
           "    count=$((count - 1))\n"
           "    # An empty word names nothing (not the current folder).\n"
           "    [ -n \"$arg\" ] || continue\n"
           "    case $arg in\n"
           "    [Ff][Ii][Ll][Ee]:/*)\n"
           "        rest=${arg#?????}\n"
           "        case $rest in\n"
           "        //*)\n"
           "            rest=${rest#//}\n"
           "            host=${rest%%/*}\n"
           "            case $host in\n"
           "            '' | [Ll][Oo][Cc][Aa][Ll][Hh][Oo][Ss][Tt]) ;;\n"
           "            *)\n"
           "                echo \"quorbix-open: not a local file: $arg\" >&2\n"
           "                exit 2\n"
           "                ;;\n"
           "            esac\n"
           "            rest=${rest#\"$host\"}\n"
           "            ;;\n"
           "        esac\n"
           "        case $rest in\n"
           "        /*) ;;\n"
           "        *)\n"
           "            echo \"quorbix-open: not a local file: $arg\" >&2\n"
           "            exit 2\n"
           "            ;;\n"
           "        esac\n"
           "        case $rest in *[?#]*) exit 2 ;; esac\n"
           "        format=\n"
           "        while [ -n \"$rest\" ]; do\n"
           "            plain=${rest%%%*}\n"
           "            case $plain in *\\\\*) exit 2 ;; esac\n"
           "            format=$format$plain\n"
           "            rest=${rest#\"$plain\"}\n"
           "            case $rest in\n"
           "            '') break ;;\n"
           "            %[0-9A-Fa-f][0-9A-Fa-f]*) ;;\n"
           "            *) exit 2 ;;\n"
           "            esac\n"
           "            hex=${rest#%}\n"
           "            hex=${hex%\"${hex#??}\"}\n"
           "            byte=$((0x$hex))\n"
           "            [ \"$byte\" -ne 0 ] || exit 2\n"
           "            format=$format\\\\$((byte / 64))$((byte / 8 % 8))$((byte % 8))\n"
           "            rest=${rest#???}\n"
           "        done\n"
           "        # The x keeps a final newline of the name from being cut.\n"
           "        arg=$(printf \"${format}x\")\n"
           "        arg=${arg%x}\n"
           "        ;;\n"
           "    /*) ;;\n"
           "    *) arg=$PWD/$arg ;;\n"
           "    esac\n"
           "    set -- \"$@\" \"$arg\"\n"
           "done\n"
           "if [ -n \"$check\" ]; then\n"
           "    if [ \"$#\" -ne 1 ]; then\n"
           "        echo \"quorbix-open: --check takes one checksum list\" >&2\n"
           "        exit 2\n"
           "    fi\n"
           "    exec " +
           quoted +
           " --check \"$1\"\n"
           "fi\n"
           "exec " +
           quoted + " \"$@\"\n";
}

std::string FileManagerScript(const std::string& launcher) {
    return "#!/bin/sh\n" + kScriptMarkerLine +
           "# The file manager passes the selected files, bare names among them; the\n"
           "# launcher takes them all as files.\n"
           "exec " +
           ShellSingleQuote(launcher) + " -- \"$@\"\n";
}

std::string KdeServiceMenu(const std::string& launcher) {
    return "[Desktop Entry]\n" + kScriptMarkerLine +
           "Type=Service\n"
           "Name=Quorbix\n"
           "MimeType=all/allfiles;\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
           "X-KDE-Priority=TopLevel\n"
           "Actions=quorbix;\n"
           "\n"
           "[Desktop Action quorbix]\n"
           "Name=&Quorbix\n"
           "Exec=" +
           DesktopStringValue(DesktopExecArgument(launcher) + " %F") + "\n";
}

std::string NemoAction(const std::string& launcher) {
    // Nemo puts each file in place of %U or %F with the quote that Quote=
    // names around it and nothing escaped inside, then splits the line like
    // a shell (g_shell_parse_argv). No quote holds every path, since a path
    // may hold that quote itself; a file URI holds only characters that are
    // plain inside double quotes there (blanks, quotes, backslashes, "%" and
    // bytes beyond ASCII are %XX). The launcher turns it back into the path.
    return "[Nemo Action]\n" + kScriptMarkerLine +
           "Active=true\n"
           "Name=Quorbix\n"
           "Exec=" +
           DesktopStringValue(ShellSingleQuote(launcher) + " %U") +
           "\n"
           "Quote=double\n"
           "Selection=notnone\n"
           "Extensions=nodirs;\n";
}

// Shown on one file whose name ends as a checksum list's does.
std::string NemoCheckAction(const std::string& launcher) {
    std::string extensions;
    for (const std::string& suffix : ChecksumListSuffixes())
        extensions += suffix + ";";
    // The file goes over as a URI, as for the entry above.
    return "[Nemo Action]\n" + kScriptMarkerLine +
           "Active=true\n"
           "Name=校验清单\n"
           "Name[en]=Check list\n"
           "Exec=" +
           DesktopStringValue(ShellSingleQuote(launcher) + " --check %U") +
           "\n"
           "Quote=double\n"
           "Selection=s\n"
           "Extensions=" +
           extensions + "\n";
}

std::string ThunarAction(const std::string& launcher) {
    // Thunar puts the shell-quoted files in place of %F and splits the command
    // like a shell: quote for the shell, then escape for XML.
    return "<action>\n\t<!-- " + kMarker +
           " -->\n"
           "\t<icon></icon>\n"
           "\t<name>Quorbix</name>\n"
           "\t<submenu></submenu>\n"
           "\t" +
           kThunarIdElement +
           "\n"
           "\t<command>" +
           XmlEscape(ShellSingleQuote(launcher) + " %F") +
           "</command>\n"
           "\t<description></description>\n"
           "\t<patterns>*</patterns>\n"
           "\t<audio-files/>\n"
           "\t<image-files/>\n"
           "\t<other-files/>\n"
           "\t<text-files/>\n"
           "\t<video-files/>\n"
           "</action>\n";
}

// Shown on files named as checksum lists. Thunar tells files apart by their
// type: a list is text, or of no type it knows (SHA256SUMS.gpg), so text and
// other files it is. Its %f is the one file, shell-quoted.
std::string ThunarCheckAction(const std::string& launcher) {
    std::string patterns;
    for (const std::string& glob : ChecksumListGlobs())
        patterns += (patterns.empty() ? "" : ";") + glob;
    return "<action>\n\t<!-- " + kMarker +
           " -->\n"
           "\t<icon></icon>\n"
           "\t<name>校验清单</name>\n"
           "\t<name xml:lang=\"en\">Check list</name>\n"
           "\t<submenu></submenu>\n"
           "\t" +
           kThunarCheckIdElement +
           "\n"
           "\t<command>" +
           XmlEscape(ShellSingleQuote(launcher) + " --check %f") +
           "</command>\n"
           "\t<description></description>\n"
           "\t<patterns>" +
           XmlEscape(patterns) +
           "</patterns>\n"
           "\t<other-files/>\n"
           "\t<text-files/>\n"
           "</action>\n";
}

// ---- files that are wholly ours ----------------------------------------

enum class Occupant { None, Ours, Foreign };

Occupant WhoIsAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Occupant::None : Occupant::Foreign;
    SmallFile file;
    // A link is never ours: we only write regular files.
    if (ReadSmallFile(path, kMaxMenuFileBytes, file, false) == ReadOutcome::Read &&
        file.bytes.find(kMarker) != std::string::npos)
        return Occupant::Ours;
    return Occupant::Foreign;
}

bool WriteOwnFile(const std::string& path, const std::string& content, mode_t mode) {
    if (WhoIsAt(path) == Occupant::Foreign)
        return false;
    // Run as root in the user's home (sudo -E), the files stay the user's.
    std::optional<NewEntryOwner> owner = OwnerForNewEntries(ParentFolder(path));
    NewEntryOwner* newOwner = owner ? &*owner : nullptr;
    return MakeFolders(ParentFolder(path), kFolderMode, newOwner) &&
           ReplaceFileAtomically(path, content, mode, nullptr, newOwner);
}

bool RemoveOwnFile(const std::string& path) {
    if (WhoIsAt(path) != Occupant::Ours)
        return true;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// ---- our action inside Thunar's uca.xml --------------------------------

enum class Search { NotFound, Found, Malformed };

// Finds an <action> element of ours: from the start of its line (when only
// blanks precede it) to the end of its closing line, so cutting it gives back
// the file as it was before we inserted it.
Search FindOurThunarAction(const std::string& xml, std::size_t& begin, std::size_t& end) {
    std::size_t hit = xml.find(kMarker);
    for (const std::string* id : {&kThunarIdElement, &kThunarCheckIdElement})
        hit = std::min(hit, xml.find(*id));
    if (hit == std::string::npos)
        return Search::NotFound;
    std::size_t open = xml.rfind("<action>", hit);
    std::size_t close = xml.find("</action>", hit);
    if (open == std::string::npos || close == std::string::npos)
        return Search::Malformed;
    std::size_t closeBefore = xml.find("</action>", open);
    if (closeBefore < hit)
        return Search::Malformed;
    begin = open;
    std::size_t lineStart = xml.rfind('\n', open);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    if (xml.find_first_not_of(" \t", lineStart) == open)
        begin = lineStart;
    end = close + std::string("</action>").size();
    if (xml.compare(end, 2, "\r\n") == 0)
        end += 2;
    else if (xml.compare(end, 1, "\n") == 0)
        end += 1;
    return Search::Found;
}

// Cuts every action of ours; false when one cannot be delimited safely.
bool CutOurThunarActions(std::string& xml) {
    for (;;) {
        std::size_t begin = 0, end = 0;
        switch (FindOurThunarAction(xml, begin, end)) {
        case Search::NotFound:
            return true;
        case Search::Malformed:
            return false;
        case Search::Found:
            xml.erase(begin, end - begin);
        }
    }
}

// Where a new action goes: before the last </actions>, at the start of its
// line when only blanks precede it. npos when the file does not look like a
// list of actions we can safely add to.
std::size_t ThunarInsertionPoint(const std::string& xml) {
    std::size_t close = xml.rfind("</actions>");
    if (close == std::string::npos)
        return std::string::npos;
    std::size_t open = xml.find("<actions");
    if (open == std::string::npos || open > close)
        return std::string::npos;
    if (xml.find_first_not_of(" \t\r\n", close + std::string("</actions>").size()) !=
        std::string::npos)
        return std::string::npos;
    std::size_t lineStart = xml.rfind('\n', close);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    return xml.find_first_not_of(" \t", lineStart) == close ? lineStart : close;
}

// With no uca.xml of the user's, Thunar shows the system's default actions;
// a new file starts from those so that adding ours hides none of them.
std::string ThunarStartingFile() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        std::string dir = list.substr(start, colon == std::string::npos ? colon : colon - start);
        SmallFile file;
        if (!dir.empty() && dir.front() == '/' &&
            ReadSmallFile(dir + "/Thunar/uca.xml", kMaxMenuFileBytes, file) == ReadOutcome::Read) {
            // Thunar takes the first folder that has one; so do we.
            std::string xml = file.bytes;
            if (ThunarInsertionPoint(xml) != std::string::npos && CutOurThunarActions(xml))
                return xml;
            break;
        }
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return kThunarSkeleton;
}

// A uca.xml we cannot read or safely edit is left alone and does not count
// as a failure: there is nothing the user could fix by trying again.
bool AddThunarAction(const std::string& path, const std::string& launcher) {
    const std::string target = FinalLinkTarget(path);
    if (target.empty())
        return true;
    SmallFile file;
    ReadOutcome outcome = ReadSmallFile(target, kMaxMenuFileBytes, file);
    if (outcome == ReadOutcome::Unusable || outcome == ReadOutcome::TooLarge)
        return true;
    const bool existed = outcome == ReadOutcome::Read;
    std::string xml = existed ? file.bytes : ThunarStartingFile();
    if (!CutOurThunarActions(xml))
        return true;
    std::size_t at = ThunarInsertionPoint(xml);
    if (at == std::string::npos)
        return true;
    xml.insert(at, ThunarAction(launcher) + ThunarCheckAction(launcher));
    std::optional<NewEntryOwner> owner = OwnerForNewEntries(ParentFolder(target));
    NewEntryOwner* newOwner = owner ? &*owner : nullptr;
    return MakeFolders(ParentFolder(target), kFolderMode, newOwner) &&
           ReplaceFileAtomically(target, xml, existed ? file.mode : kDataMode,
                                 existed ? &file : nullptr, newOwner);
}

bool RemoveThunarAction(const std::string& path) {
    const std::string target = FinalLinkTarget(path);
    if (target.empty())
        return true;
    SmallFile file;
    if (ReadSmallFile(target, kMaxMenuFileBytes, file) != ReadOutcome::Read)
        return true;
    std::string xml = file.bytes;
    if (!CutOurThunarActions(xml))
        return false;
    if (xml == file.bytes)
        return true;
    // What is left is what we started from: remove the file, so Thunar goes
    // back to the defaults (unless it is a link someone keeps).
    struct stat st {};
    bool isLink = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (!isLink && (xml == kThunarSkeleton || xml == ThunarStartingFile()))
        return ::unlink(target.c_str()) == 0 || errno == ENOENT;
    return ReplaceFileAtomically(target, xml, file.mode, &file);
}

// ---- folders made for the entries --------------------------------------

// Adds to `made` each folder from `folder` up to the home folder that does
// not exist yet, as a path under the home folder.
void AddMissingFolders(const std::string& folder, const std::string& home,
                       std::set<std::string>& made) {
    const std::string prefix = home + "/";
    std::string path = folder;
    while (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT)
            return;
        made.insert(path.substr(prefix.size()));
        path = ParentFolder(path);
    }
}

// The folders a launcher of ours records; none when it is not ours.
std::set<std::string> RecordedFolders(const std::string& launcher) {
    std::set<std::string> folders;
    SmallFile file;
    if (WhoIsAt(launcher) != Occupant::Ours ||
        ReadSmallFile(launcher, kMaxMenuFileBytes, file, false) != ReadOutcome::Read)
        return folders;
    std::size_t start = 0;
    while (start < file.bytes.size()) {
        std::size_t end = file.bytes.find('\n', start);
        if (end == std::string::npos)
            end = file.bytes.size();
        const std::string line = file.bytes.substr(start, end - start);
        if (line.starts_with(kMadeFolderLine))
            folders.insert(line.substr(kMadeFolderLine.size()));
        start = end + 1;
    }
    return folders;
}

// A recorded folder lies under the home folder: no absolute path, no "..".
bool IsUnderHome(const std::string& relative) {
    if (relative.empty() || relative.front() == '/')
        return false;
    return ("/" + relative + "/").find("/../") == std::string::npos;
}

// Removes the recorded folders that are empty, deepest first; a folder that
// holds anything stays.
void RemoveEmptyFolders(const std::string& home, const std::set<std::string>& folders) {
    std::vector<std::string> deepestFirst(folders.begin(), folders.end());
    std::stable_sort(
        deepestFirst.begin(), deepestFirst.end(), [](const std::string& a, const std::string& b) {
            return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
        });
    for (const std::string& folder : deepestFirst) {
        if (!IsUnderHome(folder))
            continue;
        std::string path = home;
        path += '/';
        path += folder;
        ::rmdir(path.c_str()); // only when empty
    }
}

// ---- adding and removing -----------------------------------------------

bool AddEntries(const MenuPaths& paths, const std::string& program) {
    // What an earlier adding made is still ours to remove.
    std::set<std::string> made = RecordedFolders(paths.launcher);
    for (const std::string* file : {&paths.launcher, &paths.kdeServiceMenu, &paths.nautilusScript,
                                    &paths.cajaScript, &paths.nemoAction, &paths.nemoCheckAction}) {
        AddMissingFolders(ParentFolder(*file), paths.home, made);
    }
    if (const std::string thunar = FinalLinkTarget(paths.thunarActions); !thunar.empty())
        AddMissingFolders(ParentFolder(thunar), paths.home, made);
    // The entries call the launcher; without it they would be dead ends.
    if (!WriteOwnFile(paths.launcher, LauncherScript(program, made), kScriptMode))
        return false;
    bool ok = true;
    ok &= WriteOwnFile(paths.kdeServiceMenu, KdeServiceMenu(paths.launcher), kScriptMode);
    ok &= WriteOwnFile(paths.nautilusScript, FileManagerScript(paths.launcher), kScriptMode);
    ok &= WriteOwnFile(paths.cajaScript, FileManagerScript(paths.launcher), kScriptMode);
    ok &= WriteOwnFile(paths.nemoAction, NemoAction(paths.launcher), kDataMode);
    ok &= WriteOwnFile(paths.nemoCheckAction, NemoCheckAction(paths.launcher), kDataMode);
    ok &= AddThunarAction(paths.thunarActions, paths.launcher);
    return ok;
}

bool RemoveEntries(const MenuPaths& paths) {
    const std::set<std::string> made = RecordedFolders(paths.launcher);
    bool ok = true;
    ok &= RemoveOwnFile(paths.kdeServiceMenu);
    ok &= RemoveOwnFile(paths.nautilusScript);
    ok &= RemoveOwnFile(paths.cajaScript);
    ok &= RemoveOwnFile(paths.nemoAction);
    ok &= RemoveOwnFile(paths.nemoCheckAction);
    ok &= RemoveThunarAction(paths.thunarActions);
    ok &= RemoveOwnFile(paths.launcher);
    ::rmdir(paths.launcherFolder.c_str()); // only when empty; nothing lost otherwise
    RemoveEmptyFolders(paths.home, made);
    return ok;
}

} // namespace

bool SetShellMenu(bool bAdd, const std::string& exePath, const std::string& homeDir) {
    if (homeDir.empty() || homeDir.front() != '/')
        return false;
    const MenuPaths paths = PathsUnder(homeDir);
    if (!bAdd)
        return RemoveEntries(paths);
    // Every path is checked before anything is written, so a path that a
    // format cannot carry leaves no entry half made.
    if (!CanCarryInScript(exePath) || !CanCarryInEntry(paths.launcher))
        return false;
    return AddEntries(paths, exePath);
}

bool SetShellMenu(bool bAdd) {
    return SetShellMenu(bAdd, GetExeFileName(), HomeFolder());
}

std::string ReadLinkTarget(const std::string& linkPath) {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink(linkPath.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return TrimNull(std::string(buffer.data(), static_cast<std::size_t>(n)));
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetExeFileName(const std::string& linkPath) {
    std::string path = ReadLinkTarget(linkPath);
    // The kernel names a program file that was removed or replaced while it
    // runs "<path> (deleted)". That name starts nothing; the file now at
    // <path> (the upgraded program) does.
    const std::string deleted = " (deleted)";
    if (!path.ends_with(deleted) || IsSameFile(linkPath, path))
        return path; // a name that really ends so, and still stands
    path.resize(path.size() - deleted.size());
    return FileExists(path) ? path : std::string();
}

std::string GetExeFileName() {
    return GetExeFileName("/proc/self/exe");
}
