#include <gtest/gtest.h>

#include <windows.h>

#include <signal.h>

#include <vector>

namespace {

// What the handlers saw, in order: the handler's number and the event.
std::vector<std::pair<int, DWORD>> calls;
BOOL firstAnswer = FALSE;

BOOL WINAPI firstHandler(DWORD event) {
    calls.emplace_back(1, event);
    return firstAnswer;
}

BOOL WINAPI secondHandler(DWORD event) {
    calls.emplace_back(2, event);
    return TRUE;
}

// The handlers run only when the program next looks at its queue.
void lookAtQueue() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

class ConsoleSignals : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        firstAnswer = FALSE;
        ASSERT_TRUE(SetConsoleCtrlHandler(firstHandler, TRUE));
        ASSERT_TRUE(SetConsoleCtrlHandler(secondHandler, TRUE));
    }
    void TearDown() override {
        SetConsoleCtrlHandler(secondHandler, FALSE);
        SetConsoleCtrlHandler(firstHandler, FALSE);
    }
};

TEST_F(ConsoleSignals, SignalsReachTheHandlersAtTheNextLookNewestFirst) {
    struct Case {
        int signal;
        DWORD event;
    };
    for (const Case& c : {Case{SIGTERM, CTRL_CLOSE_EVENT}, Case{SIGINT, CTRL_C_EVENT}}) {
        calls.clear();
        raise(c.signal);
        EXPECT_TRUE(calls.empty()) << "a handler ran inside the signal";
        lookAtQueue();
        // The newest handler answers TRUE, so the older one is not asked.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], std::make_pair(2, c.event));
        lookAtQueue();
        EXPECT_EQ(calls.size(), 1u) << "one signal, one call";
    }
}

TEST_F(ConsoleSignals, ARemovedHandlerIsNotAskedAndAFalseAnswerAsksTheNext) {
    ASSERT_TRUE(SetConsoleCtrlHandler(secondHandler, FALSE));
    EXPECT_FALSE(SetConsoleCtrlHandler(secondHandler, FALSE)) << "removed twice";
    firstAnswer = TRUE;
    raise(SIGTERM);
    lookAtQueue();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(1, static_cast<DWORD>(CTRL_CLOSE_EVENT)));

    // The newest declining: the next one is asked too, newest first.
    ASSERT_TRUE(SetConsoleCtrlHandler(secondHandler, TRUE));
    ASSERT_TRUE(SetConsoleCtrlHandler(firstHandler, TRUE));
    firstAnswer = FALSE;
    calls.clear();
    raise(SIGINT);
    lookAtQueue();
    const std::vector<std::pair<int, DWORD>> expected = {{1, CTRL_C_EVENT}, {2, CTRL_C_EVENT}};
    EXPECT_EQ(calls, expected);
    ASSERT_TRUE(SetConsoleCtrlHandler(firstHandler, FALSE));
    EXPECT_FALSE(SetConsoleCtrlHandler(nullptr, TRUE));
}

TEST(ConsoleSignalsDefault, WithoutHandlersSigtermStillEndsTheProcess) {
    EXPECT_EXIT(raise(SIGTERM), ::testing::KilledBySignal(SIGTERM), "");
    // And a handler registered and removed again gives the default back.
    EXPECT_EXIT(
        {
            SetConsoleCtrlHandler(secondHandler, TRUE);
            SetConsoleCtrlHandler(secondHandler, FALSE);
            raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    // A declining handler leaves the signal its default effect.
    EXPECT_EXIT(
        {
            SetConsoleCtrlHandler(firstHandler, TRUE);
            raise(SIGTERM);
            lookAtQueue();
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
