#include "foundation/MainWndBridge.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "QtTestApp.h"
#include "foundation/JsonValue.h"

namespace {
/// The main window's side: records what arrived and on which thread.
struct Receiver {
    QObject window;
    std::vector<std::pair<WPARAM, CString>> arrived;
    bool onUiThread = true;

    void Register()
    {
        SetMainWndHandler(&window, [this](WPARAM code, std::unique_ptr<XJsonValue> v) -> LRESULT {
            onUiThread = onUiThread && QThread::currentThread() == window.thread();
            arrived.emplace_back(code, v->ToJson());
            return (*v)["buttons"].GetInt() + 1;  // the "button pressed"
        });
    }
};

XJsonValue Request(int buttons)
{
    XJsonValue v;
    v.SetMemberString("html", "<b>Frage</b>");
    v.SetMemberInt("buttons", buttons);
    return v;
}
} // namespace

TEST(MainWndBridge, PostedAndSentValuesReachTheUiThread)
{
    TestApp();
    Receiver r;
    r.Register();
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&answer] {
        XJsonValue v = Request(3);
        EXPECT_TRUE(PostJsonToMainWnd(v));
        v.SetMemberInt("changed", 1);  // the sender's changes do not travel
        answer = SendJsonToMainWnd(Request(5));
    });
    const bool answered = RunEventsUntil([&] { return answer != -1; });
    if (!answered)
        ClearMainWndHandler();   // a send still queued is answered with 0: the worker ends
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer, 6);
    ASSERT_EQ(r.arrived.size(), 2u);
    EXPECT_EQ(r.arrived[0].first, UICMD_LIVESYNC);
    EXPECT_EQ(r.arrived[0].second, "{\"html\":\"<b>Frage</b>\",\"buttons\":3}");
    EXPECT_EQ(r.arrived[1].first, UICMD_MESSAGEBOX);
    EXPECT_TRUE(r.onUiThread);

    // On the user-interface thread itself a send runs the handler directly.
    EXPECT_EQ(SendJsonToMainWnd(Request(1)), 2);
    ClearMainWndHandler();
}

TEST(MainWndBridge, WithoutAWindowNothingIsDelivered)
{
    TestApp();
    ClearMainWndHandler();
    EXPECT_FALSE(PostJsonToMainWnd(Request(1)));
    EXPECT_EQ(SendJsonToMainWnd(Request(1)), 0);
    {
        Receiver r;
        r.Register();
        EXPECT_TRUE(HasMainWndHandler());
    }  // the window is destroyed: the bridge lets go of it
    EXPECT_FALSE(HasMainWndHandler());
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&answer] { answer = SendJsonToMainWnd(Request(1)); });
    worker.join();
    EXPECT_EQ(answer, 0);
}

TEST(MainWndBridge, SendToAWindowThatGoesAwayReturnsZero)
{
    TestApp();
    auto r = std::make_unique<Receiver>();
    r->Register();
    std::atomic<LRESULT> answer{-1};
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        EXPECT_TRUE(PostJsonToMainWnd(Request(1)));  // never handled: freed
        posted = true;
        answer = SendJsonToMainWnd(Request(1));
    });
    while (!posted)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the send queue up
    r.reset();  // the window goes before the user-interface thread handles anything
    worker.join();  // does not hang
    EXPECT_EQ(answer, 0);
}
