// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules that keep the layers apart, read from the #include lines of the sources: camera/ is
// plain C++ (no GStreamer, Qt or GLib), platform/gst/ uses nothing of platform/qt/, and the
// camera session and the commands (session/, commands/) load no widget and no picture class. A
// broken rule is named with its file, line and include. Neither Qt nor GStreamer is linked: the
// test only reads files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An #include line: what it names and where.
struct Include {
    // The rules judge the form that Named makes of this; the report prints it unchanged.
    std::string header;  // between its <> or "", as written
    // Only a quoted include is looked up beside the file that holds it. The flag also picks the
    // marks printed in the report.
    bool quoted = false;
    // Counted from 1, as editors count.
    int line = 0;
};

// The #include lines of a source text; those inside comments do not count.
std::vector<Include> IncludesOf(std::istream& text) {
    std::vector<Include> includes;
    std::string line;
    // Kept from one line to the next, so that an #include in the middle of a block comment
    // spanning lines is skipped.
    bool inBlockComment = false;
    for (int number = 1; std::getline(text, line); ++number) {
        // What is left of the line outside comments.
        std::string code;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (inBlockComment) {
                // The extra step passes the slash. Left in, it would become part of the code, and
                // a directive after the comment would no longer begin with '#'.
                if (line.compare(i, 2, "*/") == 0) inBlockComment = false, ++i;
            } else if (line.compare(i, 2, "/*") == 0) {
                inBlockComment = true, ++i;
            } else if (line.compare(i, 2, "//") == 0) {
                break;
            } else {
                code += line[i];
            }
        }
        std::istringstream words(code);
        std::string hash, rest;
        // The first word decides: a blank line gives none, and any word not starting with '#' is
        // ordinary code.
        if (!(words >> hash) || hash.front() != '#') continue;
        // "#include" and "#  include" alike.
        std::string directive = hash.substr(1);
        // For "#  include <QtCore/QList>" the first word is a bare "#", so the directive is the
        // next word.
        if (directive.empty()) words >> directive;
        if (directive.rfind("include", 0) != 0) continue;
        // With no space before the bracket, as in "#include<QString>", the header is stuck to the
        // directive. Whatever follows "include" is kept here and joined with the remainder of the
        // line below.
        rest = directive.substr(std::string("include").size());
        std::string more;
        std::getline(words, more);
        rest += more;
        const std::size_t open = rest.find_first_of("<\"");
        // An include that names a macro has neither bracket nor quote, and is passed over.
        if (open == std::string::npos) continue;
        const char close = rest[open] == '<' ? '>' : '"';
        const std::size_t end = rest.find(close, open + 1);
        if (end == std::string::npos) continue;
        // For " <gst/gst.h>" the bracket opens at 1 and closes at 11, so the 9 characters from 2
        // on are the header.
        includes.push_back({rest.substr(open + 1, end - open - 1), close == '"', number});
    }
    return includes;
}

// The header's first folder, or its name when it is in none; never empty.
std::string FirstPart(const std::string& header) {
    // Without a slash find() gives npos, and substr() then takes the whole name.
    const std::string first = header.substr(0, header.find('/'));
    // The space stands in for an empty part, so that callers may use front() without a check. It
    // matches none of the kinds.
    return first.empty() ? " " : first;
}

// rfind() from position 0 can match only at the very start, so the text is not searched any
// further.
bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// Kinds of header, each "" when `header` is not one, else what it is.
std::string GStreamer(const std::string& header) {
    // The whole folder name is compared, so a folder that merely begins with "gst" does not count.
    if (FirstPart(header) == "gst") return "a GStreamer header";
    if (StartsWith(header, "platform/gst/")) return "the GStreamer backend";
    return "";
}

std::string Qt(const std::string& header) {
    const std::string first = FirstPart(header);
    if (header.empty()) return "";
    // <QString>, <QtCore/QString>, and Qt's lower-case headers such as <qglobal.h>.
    const bool lowerCaseQtHeader =
        first == header && first.size() > 3 && first.front() == 'q' && first.ends_with(".h") &&
        std::all_of(first.begin(), first.end() - 2,
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
    // The lower-case form needs a name with no folder, more than three characters long, ending in
    // ".h" and with only letters and digits before that. <qglobal.h> fits;
    // "platform/quartz/QuartzTypeLib.h" does not, since its first part is "platform".
    if (first.front() == 'Q' || StartsWith(first, "qt") || lowerCaseQtHeader) return "a Qt header";
    if (StartsWith(header, "platform/qt/")) return "the Qt layer";
    return "";
}

// Compares beginnings rather than whole names, so that <glib.h>, <glib-object.h> and <gio/gio.h>
// are all caught by the short list.
std::string GLib(const std::string& header) {
    const std::string first = FirstPart(header);
    for (const char* library : {"glib", "gio", "gobject", "gmodule"})
        if (StartsWith(first, library)) return "a GLib header";
    return "";
}

// Narrower than Qt(): it forbids the project's own Qt folder but lets Qt's headers through, so
// <QCoreApplication> is allowed under platform/gst/.
std::string QtLayer(const std::string& header) {
    return StartsWith(header, "platform/qt/") ? "the Qt layer" : "";
}

// Folders of Qt's widget and picture classes (QtWidgets, QtGui), from the build.
std::vector<fs::path> WidgetHeaderFolders() {
    std::vector<fs::path> folders;
    std::istringstream list(STILLFRAME_QT_WIDGET_HEADERS);
    // The folders are separated by colons. Empty pieces are dropped, so the result may be empty,
    // and Widget then goes by its fixed names alone.
    for (std::string folder; std::getline(list, folder, ':');)
        if (!folder.empty()) folders.emplace_back(folder);
    return folders;
}

std::string Widget(const std::string& header) {
    // Split once, at the first call, and kept for all later includes.
    static const std::vector<fs::path> qtFolders = WidgetHeaderFolders();
    const std::string first = FirstPart(header);
    if (first == "QtWidgets" || first == "QtGui") return "a Qt Widgets or Qt GUI header";
    // The whole header is compared. These classes are found even when the build names no Qt
    // folders.
    for (const char* picture : {"QWidget", "QPixmap", "QImage", "QPainter"})
        if (header == picture) return "a Qt widget or picture class";
    if (header == "preview/DSPreview.h") return "the preview control";
    // Catches "app/Form1.h" but leaves "app/SettingsFile.h" alone, so session and command code may
    // still use the rest of app/.
    if (StartsWith(header, "app/Form") && header.ends_with(".h")) return "a window of the program";
    if (StartsWith(header, "platform/qt/")) return "the Qt layer";
    // Any other class of those modules: <QLabel>, <QFont>, <QGuiApplication>.
    if (first == header && first.front() == 'Q')
        for (const fs::path& folder : qtFolders)
            if (fs::exists(folder / header)) return "a class of " + folder.filename().string();
    return "";
}

struct Rule {
    const char* name;
    const char* folder;  // from the source root
    // Tried in order; the first to return a text describes the finding.
    std::vector<std::string (*)(const std::string&)> forbidden;
    const char* why;
    // When false, a folder without sources fails the test instead of passing unnoticed.
    bool mayBeMissing;  // a folder still to come
};

// Each name serves twice: as the suffix of the GoogleTest name, which must be unique and made of
// letters, digits or underscores, and as the key by which Broken finds the rule.
const Rule kRules[] = {
    {"CameraIsPlainCpp",
     "camera",
     {&GStreamer, &Qt, &GLib},
     "camera/ is plain C++: no GStreamer, Qt or GLib",
     false},
    {"SeriesRulesArePlainCpp",
     "series",
     {&GStreamer, &Qt, &GLib},
     "series/ is plain C++: no GStreamer, Qt or GLib",
     false},
    {"GstBackendUsesNothingOfTheQtLayer",
     "platform/gst",
     {&QtLayer},
     "platform/gst/ uses nothing of platform/qt/",
     false},
    {"SessionLoadsNoWidget",
     "session",
     {&Widget},
     "session/ runs without widgets or pictures of Qt GUI",
     true},
    {"CommandsLoadNoWidget",
     "commands",
     {&Widget},
     "commands/ run without widgets or pictures of Qt GUI",
     true},
    {"ServerLoadsNoWidgetNorGStreamer",
     "serve",
     {&Widget, &GStreamer},
     "serve/ runs without widgets, and gets its frames through the session, not GStreamer",
     true},
};

// The extension is compared with its dot and in this exact case. Other files in a layer's folder
// are not read and do not count as sources.
bool IsSource(const fs::path& file) {
    static const char* const kExtensions[] = {".h", ".hpp", ".cpp", ".cc", ".c", ".inl", ".ipp"};
    const std::string extension = file.extension().string();
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* known) { return extension == known; });
}

// The header an include names, from the source root when it is a file found beside the one that
// includes it ("../qt/Window.h"), else as written.
std::string Named(const fs::path& root, const fs::path& file, const Include& include) {
    if (include.quoted) {
        // From platform/gst/graph/Sink.cpp, "../../qt/Window.h" becomes platform/qt/Window.h under
        // the root. Without this step the ".." would hide the layer from checks that look at how
        // the path begins.
        const fs::path beside = (file.parent_path() / include.header).lexically_normal();
        // An include already written from the source root normally names nothing beside the file,
        // and so stays as written.
        if (fs::exists(beside)) {
            const fs::path fromRoot = beside.lexically_relative(root);
            // A file outside the root has no place in a layer, so its include stays as written
            // too. Forward slashes are what the kinds compare with.
            if (!fromRoot.empty() && *fromRoot.begin() != "..") return fromRoot.generic_string();
        }
    }
    return include.header;
}

struct Scan {
    // Tells a rule that holds from one that had nothing to read.
    int files = 0;
    std::vector<std::string> broken;  // "file:line: ..."
};

Scan Check(const fs::path& root, const Rule& rule) {
    Scan scan;
    const fs::path folder = root / rule.folder;
    // The directory iterator would throw on a missing folder. Here it gives zero files, and the
    // caller decides whether that is an error.
    if (!fs::is_directory(folder)) return scan;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the findings in the same order on every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        ++scan.files;
        std::ifstream text(file);
        for (const Include& include : IncludesOf(text)) {
            // The resolved name is what gets judged, while the message below shows the include as
            // the source has it, so that it can be searched for.
            const std::string header = Named(root, file, include);
            for (auto kind : rule.forbidden) {
                const std::string what = kind(header);
                if (what.empty()) continue;
                const char open = include.quoted ? '"' : '<', close = include.quoted ? '"' : '>';
                scan.broken.push_back(file.lexically_relative(root).generic_string() + ":" +
                                      std::to_string(include.line) + ": #include " + open +
                                      include.header + close + " is " + what);
                // One finding per include, even when several kinds match it.
                break;
            }
        }
    }
    return scan;
}

// GoogleTest calls this to show the parameter; otherwise it would print the bytes of the struct.
void PrintTo(const Rule& rule, std::ostream* out) {
    *out << rule.folder << "/";
}

class LayerRules : public ::testing::TestWithParam<Rule> {};

TEST_P(LayerRules, HoldInTheSources) {
    const Rule& rule = GetParam();
    const Scan scan = Check(STILLFRAME_SOURCE_DIR, rule);
    // Without this check a renamed folder or a wrong source root would let the rule pass with
    // nothing read.
    if (!rule.mayBeMissing) {
        ASSERT_GT(scan.files, 0) << rule.folder << "/ has no sources: the rule checks nothing";
    }
    // All the findings go into one message, so a single run shows everything there is to mend.
    std::string list;
    for (const std::string& broken : scan.broken) list += "\n  " + broken;
    EXPECT_TRUE(scan.broken.empty()) << rule.why << ", but:" << list;
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

// A source tree of the test's own: the includes each rule must find, and those it must let be.
class LayerRulesOnASmallTree : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the six X's in place, so the string must be writable, and it holds
        // the real path only after the call.
        std::string pattern = (fs::temp_directory_path() / "stillframe-layers-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& file, const std::string& text) {
        // An ofstream makes no folders. The stream below is a temporary, closed at the end of its
        // statement, so the text is on file before Check reads it.
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }
    // Runs the real rule on the small tree, so these tests exercise the same table and the same
    // Check as the test on the sources.
    std::vector<std::string> Broken(const char* ruleName) {
        for (const Rule& rule : kRules)
            if (std::string(rule.name) == ruleName) return Check(root_, rule).broken;
        // A misspelt name would otherwise return an empty list, which looks just like a rule that
        // holds. ASSERT_ macros cannot be used in a function that returns a value.
        ADD_FAILURE() << "no rule " << ruleName;
        return {};
    }

    fs::path root_;
};

TEST_F(LayerRulesOnASmallTree, FindEachKindOfForbiddenIncludeWithItsFileAndLine) {
    Write("camera/Policy.h",
          "#pragma once\n"
          "#include <string>\n"
          "#include <queue>\n"
          "#include \"camera/VideoFormat.h\"\n"
          "#include \"platform/quartz/QuartzTypeLib.h\"\n"
          "// #include <QString> is not for this layer\n"
          "/* nor\n"
          "#include <gst/gst.h> */\n"
          "#include <QString>\n"
          "#  include <QtCore/QList>\n"
          "#include <qglobal.h>\n"
          "#include <gst/video/video.h>\n"
          "#include <glib.h>\n"
          "#include <glib-object.h>\n"
          "#include <gio/gio.h>\n"
          "#include \"platform/gst/core/GstPtr.h\"\n"
          "#include \"platform/qt/QtToolkit.h\"\n");
    EXPECT_EQ(Broken("CameraIsPlainCpp"),
              (std::vector<std::string>{
                  "camera/Policy.h:9: #include <QString> is a Qt header",
                  "camera/Policy.h:10: #include <QtCore/QList> is a Qt header",
                  "camera/Policy.h:11: #include <qglobal.h> is a Qt header",
                  "camera/Policy.h:12: #include <gst/video/video.h> is a GStreamer header",
                  "camera/Policy.h:13: #include <glib.h> is a GLib header",
                  "camera/Policy.h:14: #include <glib-object.h> is a GLib header",
                  "camera/Policy.h:15: #include <gio/gio.h> is a GLib header",
                  "camera/Policy.h:16: #include \"platform/gst/core/GstPtr.h\" is the GStreamer "
                  "backend",
                  "camera/Policy.h:17: #include \"platform/qt/QtToolkit.h\" is the Qt layer"}));

    // This file has to exist: Named resolves the relative include in Sink.cpp only when it finds
    // its target.
    Write("platform/qt/Window.h", "#pragma once\n");
    Write("platform/gst/graph/Sink.cpp",
          "#include <QCoreApplication>\n"
          "#include \"platform/toolkit/Toolkit.h\"\n"
          "#include \"platform/qt/Window.h\"\n"
          "#include \"../../qt/Window.h\"\n");
    EXPECT_EQ(
        Broken("GstBackendUsesNothingOfTheQtLayer"),
        (std::vector<std::string>{
            "platform/gst/graph/Sink.cpp:3: #include \"platform/qt/Window.h\" is the Qt layer",
            "platform/gst/graph/Sink.cpp:4: #include \"../../qt/Window.h\" is the Qt layer"}));

    for (const char* folder : {"session", "commands"}) {
        SCOPED_TRACE(folder);
        const std::string file = std::string(folder) + "/Camera.cpp";
        Write(file,
              "#include <QObject>\n"
              "#include <QTimer>\n"
              "#include <QWidget>\n"
              "#include <QtWidgets>\n"
              "#include <QtGui/QColor>\n"
              "#include <QPixmap>\n"
              "#include <QImage>\n"
              "#include <QPainter>\n"
              "#include \"preview/DSPreview.h\"\n"
              "#include \"app/Form1.h\"\n"
              "#include \"platform/qt/VideoWindow.h\"\n"
              "#include \"app/SettingsFile.h\"\n");
        const std::vector<std::string> broken = Broken(
            std::string(folder) == "session" ? "SessionLoadsNoWidget" : "CommandsLoadNoWidget");
        std::vector<int> lines;
        // A finding begins "session/Camera.cpp:3:". Skipping the 18 characters of the file name
        // and the colon leaves "3:...", and atoi() stops at the next colon.
        for (const std::string& finding : broken)
            lines.push_back(std::atoi(finding.substr(file.size() + 1).c_str()));
        EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
    }
}

// Classes of Qt's widget and picture modules are found by the headers Qt installs, not only by
// the names listed here.
TEST_F(LayerRulesOnASmallTree, AnyClassOfQtWidgetsOrQtGuiIsAWidgetInclude) {
    // None of the classes below is in Widget's fixed list, so without the folders there is nothing
    // to find them by.
    if (WidgetHeaderFolders().empty()) GTEST_SKIP() << "the build named no Qt header folders";
    Write("session/Session.cpp",
          "#include <QLabel>\n"
          "#include <QFont>\n"
          "#include <QGuiApplication>\n"
          "#include <QString>\n"
          "#include <QDBusConnection>\n");
    // <QString> and <QDBusConnection> belong to neither module and must not be reported.
    EXPECT_EQ(Broken("SessionLoadsNoWidget"),
              (std::vector<std::string>{
                  "session/Session.cpp:1: #include <QLabel> is a class of QtWidgets",
                  "session/Session.cpp:2: #include <QFont> is a class of QtGui",
                  "session/Session.cpp:3: #include <QGuiApplication> is a class of QtGui"}));
}

// The server takes its frames from the session's listener: GStreamer stays behind the platform.
TEST_F(LayerRulesOnASmallTree, TheServerIncludesNoWidgetAndNoGStreamer) {
    Write("serve/Server.cpp",
          "#include <QJsonDocument>\n"
          "#include \"session/CameraSession.h\"\n"
          "#include <gst/gst.h>\n"
          "#include \"platform/gst/frames/SampleFrame.h\"\n"
          "#include <QtGui/QImage>\n");
    // <QtGui/QImage> is caught by its module folder: the check for a class name compares the whole
    // header, which here includes the folder.
    EXPECT_EQ(Broken("ServerLoadsNoWidgetNorGStreamer"),
              (std::vector<std::string>{
                  "serve/Server.cpp:3: #include <gst/gst.h> is a GStreamer header",
                  "serve/Server.cpp:4: #include \"platform/gst/frames/SampleFrame.h\" is the "
                  "GStreamer backend",
                  "serve/Server.cpp:5: #include <QtGui/QImage> is a Qt Widgets or Qt GUI header"}));
}

TEST_F(LayerRulesOnASmallTree, AFolderStillToComeBreaksNoRule) {
    // Nothing has been written to the tree, so Check finds no such folder and returns an empty
    // scan.
    EXPECT_TRUE(Broken("SessionLoadsNoWidget").empty());
    EXPECT_TRUE(Broken("CommandsLoadNoWidget").empty());
}

}  // namespace
