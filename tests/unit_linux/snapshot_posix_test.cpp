// Snapshot failures that only POSIX can stage: links, file-size limits and
// a directory that even root cannot write to once it drops its rights.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "support/scene_fixture.h"
#include "support/snapshot_files.h"

namespace {

// Runs `body` in a child process (which may drop root or limit file sizes
// without touching this process) and returns its exit status.
template <typename Body>
int inChildProcess(Body body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const int childWroteFile = 100;
const int childCouldNotDropRoot = 101;

}  // namespace

TEST_F(SnapshotFiles, ExistingFileAndLinkOfTheNameAreLeftAlone) {
    { std::ofstream("snap_004_x_004_1.png") << "earlier"; }
    fs::create_symlink("elsewhere.png", "snap_004_x_004_2.png");
    std::vector<unsigned char> picture = markedPicture(4, 4);

    EXPECT_TRUE(writeSnapshotPng(++snapshotCounter, 4, 4, picture.data()));

    EXPECT_EQ(snapshotCounter, 3);
    EXPECT_EQ(titleOf("snap_004_x_004_3.png"), "snap_004_x_004_3.png");
    std::vector<unsigned char> kept = readFileBytes("snap_004_x_004_1.png");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
    EXPECT_TRUE(fs::is_symlink("snap_004_x_004_2.png"));
    EXPECT_FALSE(fs::exists("elsewhere.png"));
}

// A write that fails half-way (the file-size limit standing in for a full
// disk) or one the library refuses leaves no broken file, and its number
// stays used.
TEST_F(SnapshotFiles, FailedWriteLeavesNoFileAndUsesItsNumber) {
    struct Case {
        const char* what;
        int width, height;
        rlim_t sizeLimit;
    } cases[] = {{"fails inside the library", 256, 256, 2048},
                 {"fails when the file is closed", 4, 4, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = inChildProcess([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {c.sizeLimit, c.sizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 0;
            std::vector<unsigned char> noise(static_cast<size_t>(c.width) * c.height * 3);
            unsigned int state = 12345;
            for (unsigned char& byte : noise)
                byte = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 16);
            bool written = writeSnapshotPng(++snapshotCounter, c.width, c.height, noise.data());
            return written ? childWroteFile : snapshotCounter;
        });
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(fileNames().empty());
    }
}

TEST_F(SnapshotFiles, UnwritableDirectoryEndsQuietly) {
    fs::permissions(directory_, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    int status = inChildProcess([] {
        // Root writes anywhere; the child gives that up first.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return childCouldNotDropRoot;
        unsigned char pixel[3] = {9, 9, 9};
        bool written = writeSnapshotPng(++snapshotCounter, 1, 1, pixel);
        return written ? childWroteFile : snapshotCounter;
    });
    if (status == childCouldNotDropRoot) GTEST_SKIP() << "cannot drop root here";
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(fileNames().empty());
}

// A link of the next name that points at another file: the snapshot moves on
// to a free name and neither the link nor the file it points at changes.
TEST_F(SnapshotFiles, LinkOfTheNextNameLeavesItsTargetAlone) {
    { std::ofstream("precious.txt") << "keep me"; }
    fs::create_symlink("precious.txt", "snap_004_x_004_1.png");
    std::vector<unsigned char> picture = markedPicture(4, 4);

    EXPECT_TRUE(writeSnapshotPng(++snapshotCounter, 4, 4, picture.data()));

    std::vector<unsigned char> target = readFileBytes("precious.txt");
    EXPECT_EQ(std::string(target.begin(), target.end()), "keep me");
    EXPECT_EQ(fs::read_symlink("snap_004_x_004_1.png"), "precious.txt");
    EXPECT_EQ(titleOf("snap_004_x_004_2.png"), "snap_004_x_004_2.png");
}

// The scene's own snapshot on a full disk: nothing is left behind, and the
// scene goes on drawing frames and saving once there is room again.
TEST_F(SnapshotFiles, SceneOnAFullDiskLeavesNoFileAndGoesOn) {
    if (HeadlessGl::displayInThisProcess()) {
        GTEST_SKIP()
            << "the child needs a process that has not yet drawn (ctest runs each test alone)";
    }
    const int sceneWentOn = 0;
    const int noContext = 102;
    const int fileLeft = 103;
    const int noLaterSnapshot = 104;
    int status = inChildProcess([&] {
        SceneFixture fixture(96, 64);
        if (!fixture.scene) return noContext;
        fixture.renderAt(1.0);
        signal(SIGXFSZ, SIG_IGN);
        rlimit full = {512, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &full) != 0) return sceneWentOn;
        fixture.scene->saveSnapshot();
        if (!fileNames().empty()) return fileLeft;
        for (int frame = 2; frame < 6; ++frame) fixture.renderAt(frame);
        rlimit room = {RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &room);
        fixture.scene->saveSnapshot();
        if (fileNames() != std::vector<std::string>{"snap_096_x_064_2.png"}) return noLaterSnapshot;
        return glGetError() == GL_NO_ERROR ? sceneWentOn : noContext;
    });
    EXPECT_EQ(status, sceneWentOn);
}
