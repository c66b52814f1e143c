// SPDX-License-Identifier: MIT
// The Debian package that the pose_package_build fixture makes with CPack: what it holds, what it
// depends on, and that what it installs works.
#include "tests/proc.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Each test looks up the .deb in KVO_PACKAGE_DIR through debFile, then questions it with dpkg-deb
// and searches the text that comes back. Two tests read only the package's listing and control
// fields; the third unpacks it into a temporary folder and runs what came out, taking the programs
// and module of the build as reference. debFile returns an empty string when the folder cannot be
// opened or holds no match, and the tests stop on that before they build a command from it.
std::string debFile()
{
    std::string found;
    DIR *d = opendir(KVO_PACKAGE_DIR);
    if (!d) return found;
    for (dirent *e; (e = readdir(d));) {
        std::string n = e->d_name;
        // The size test comes first so that size() - 4 cannot wrap round on a short name. For
        // "a.deb" the size is 5 and the comparison starts at 1. With several packages in the
        // folder, the last one readdir gives wins.
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".deb") == 0)
            found = std::string(KVO_PACKAGE_DIR) + "/" + n;
    }
    closedir(d);
    return found;
}

TEST(Package, FilesAndDependencies)
{
    std::string deb = debFile();
    ASSERT_NE("", deb) << "no .deb in " << KVO_PACKAGE_DIR;
    std::string files = shell("dpkg-deb -c '" + deb + "'");
    for (const char *path :
         {"./usr/bin/kvo_visu", "./usr/bin/kvo_pose", "./usr/bin/kvo_shot",
          "./usr/share/applications/kvo_visu.desktop", "./usr/share/doc/kvo-visu/README.md",
          "./usr/share/doc/kvo-visu/docs/keys.md", "./usr/share/doc/kvo-visu/docs/singularities.md",
          "./usr/share/doc/kvo-visu/docs/singularity-wrist.png",
          "./usr/share/doc/kvo-visu/docs/singularity-elbow.png",
          "./usr/share/doc/kvo-visu/docs/singularity-shoulder.png",
          "./usr/share/doc/kvo-visu/copyright", "./usr/share/doc/kvo-visu/changelog.gz",
          "./usr/share/man/man1/kvo_visu.1.gz", "./usr/share/man/man1/kvo_pose.1.gz",
          "./usr/share/man/man1/kvo_shot.1.gz", "./usr/share/icons/hicolor/48x48/apps/kvo_visu.png",
          "./usr/share/icons/hicolor/128x128/apps/kvo_visu.png",
          "./usr/share/icons/hicolor/256x256/apps/kvo_visu.png"})
        EXPECT_NE(std::string::npos, files.find(std::string(path) + "\n")) << path << " in\n"
                                                                           << files;
    EXPECT_EQ(std::string::npos, files.find(".a\n")) << "a library in the package\n" << files;

    std::string depends = shell("dpkg-deb -f '" + deb + "' Depends");
    // freeglut, GLU, and GL through the vendor-neutral dispatch (libOpenGL, libGLX) or libGL.
    // kvo_shot: EGL with Mesa's driver, libpng, giflib.
    for (const char *runtime :
         {"libglut3", "libglu1", "libc6", "libegl1", "libegl-mesa0", "libpng16-16", "libgif7"})
        EXPECT_NE(std::string::npos, depends.find(runtime)) << runtime << " in " << depends;
    EXPECT_TRUE(depends.find("libopengl0") != std::string::npos ||
                depends.find("libgl1") != std::string::npos)
        << depends;
    EXPECT_EQ("kvo-visu\n", shell("dpkg-deb -f '" + deb + "' Package"));
}

// The Python module: in the folder the interpreter imports from, with dependencies on that
// interpreter's version and on NumPy.
TEST(Package, PythonModule)
{
#ifndef KVO_PYTHON
    GTEST_SKIP() << "the build has no Python module";
#else
    std::string deb = debFile();
    ASSERT_NE("", deb);
    std::string files = shell("dpkg-deb -c '" + deb + "'");
    for (const char *path :
         {"./usr/" KVO_PYTHON_DIR "/" KVO_PYTHON_FILE, "./usr/" KVO_PYTHON_DIR "/kvo.pyi",
          "./usr/" KVO_PYTHON_DIR "/_kvo_shot.so", "./usr/share/doc/kvo-visu/docs/python.md",
          "./usr/share/doc/kvo-visu/docs/elbow-trace.png"})
        EXPECT_NE(std::string::npos, files.find(" " + std::string(path) + "\n")) << path << " in\n"
                                                                                 << files;
    // Where Debian's interpreter looks: its own list of folders holds the module's.
    std::string folders = shell(KVO_PYTHON " -c 'import sys; print(\"\\n\".join(sys.path))'");
    EXPECT_NE(std::string::npos, folders.find("\n/usr/" KVO_PYTHON_DIR "\n")) << folders;
    std::string depends = shell("dpkg-deb -f '" + deb + "' Depends");
    std::string version =
        shell(KVO_PYTHON " -c 'import sys; print(\"%d.%d\" % sys.version_info[:2])'");
    version.pop_back();
    for (const std::string &dep : {"python3 (>= " + version + "~)", std::string("python3-numpy")})
        EXPECT_NE(std::string::npos, depends.find(dep)) << dep << " in " << depends;
#endif
}

// What the package installs works: its desktop entry starts the viewer, its kvo_pose runs, its
// Python module imports.
TEST(Package, InstalledFilesWork)
{
    std::string deb = debFile();
    ASSERT_NE("", deb);
    std::string dir = std::string(KVO_PACKAGE_DIR) + "/root-XXXXXX";
    std::vector<char> buf(dir.begin(), dir.end());
    buf.push_back('\0');
    ASSERT_NE(nullptr, mkdtemp(buf.data()));
    const std::string root = buf.data();
    shell("dpkg-deb -x '" + deb + "' " + root);
    std::string entry = shell("cat " + root + "/usr/share/applications/kvo_visu.desktop");
    EXPECT_EQ(0u, entry.find("[Desktop Entry]\n")) << entry;
    for (const char *line : {"\nType=Application\n", "\nExec=kvo_visu\n", "\nTerminal=false\n"})
        EXPECT_NE(std::string::npos, entry.find(line)) << line;
    std::string program = root + "/usr/bin/kvo_pose";
    Output r = run(program.c_str(), {"--keys", "x"});
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(run(KVO_POSE, {"--keys", "x"}).out, r.out);
#ifdef KVO_PYTHON
    // The installed module, stripped, answers as the built one does.
    const std::string session = "import kvo; print(kvo.forward([0, 1, -2, 0, 1, 0])); "
                                "print(kvo.replay('x x y')['overlay'])";
    Output installed = run(
        "/usr/bin/env", {"PYTHONPATH=" + root + "/usr/" KVO_PYTHON_DIR, KVO_PYTHON, "-c", session});
    Output built = run("/usr/bin/env", {"PYTHONPATH=" KVO_PYTHON_BUILT, KVO_PYTHON, "-c", session});
    EXPECT_EQ(0, installed.status) << installed.err;
    EXPECT_NE("", installed.out);
    EXPECT_EQ(built.out, installed.out);
    // kvo.view's page, when the build had it: in share/kvo-visu/, where the installed module
    // finds it.
    const std::string page = root + "/usr/share/kvo-visu/kvo_visu.html";
    if (access(page.c_str(), R_OK) == 0) {
        Output view = run("/usr/bin/env", {"PYTHONPATH=" + root + "/usr/" KVO_PYTHON_DIR,
                                           KVO_PYTHON, "-c", "import kvo; print(kvo.view().link)"});
        EXPECT_EQ(0, view.status) << view.err;
        EXPECT_EQ("file://" + page + "#keys=\n", view.out);
    }
#endif
    shell("rm -rf '" + root + "'");
}

}   // namespace
