#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/HookButton.h"
#include "controls/ImageControl.h"
#include "platform/Dialog.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <vector>

namespace {

/// A hover-aware button that records its mouse moves.
class CHoverButton : public HookButton
{
public:
    std::vector<CPoint> m_moves;
    bool m_hover = false;

protected:
    void OnMouseMove(UINT nFlags, CPoint point)
    {
        m_moves.push_back(point);
        CRect r;
        GetClientRect(&r);
        m_hover = r.PtInRect(point) != FALSE;
        HookButton::OnMouseMove(nFlags, point);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHoverButton, HookButton)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

/// Drops the mouse moves the offscreen screen echoes, late, for each cursor
/// position the test driver sets: this test counts the moves a window gets,
/// which must be the test's own (and the hook's) only.
class EchoedMovesDropped : public QObject
{
public:
    EchoedMovesDropped() { QCoreApplication::instance()->installEventFilter(this); }
    ~EchoedMovesDropped() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        return e->type() == QEvent::MouseMove && e->spontaneous() &&
               static_cast<QMouseEvent*>(e)->source() == Qt::MouseEventSynthesizedByQt;
    }
};

class HoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        ASSERT_TRUE(m_host.Create(IDD_CTRL_HOST, nullptr));
        m_host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        EXPECT_EQ(GetMouseHookWndCount(), 0);
        EXPECT_FALSE(IsMouseHookInstalled());
    }
    CDialog m_host;
};

// Moving from one registered button to the other: the first is told with a
// point outside its client area, the second sees its own mouse move.
TEST_F(HoverTest, LeavingAButtonIsReported)
{
    CHoverButton first, second;
    ASSERT_TRUE(first.Attach(IDC_FIRST, &m_host));
    ASSERT_TRUE(second.Attach(IDC_SECOND, &m_host));
    EXPECT_EQ(GetMouseHookWndCount(), 2);
    EXPECT_TRUE(IsMouseHookInstalled());
    EXPECT_TRUE(RegisterMouseHookWnd(&first));   // once only
    EXPECT_EQ(GetMouseHookWndCount(), 2);

    const EchoedMovesDropped echoes;   // after the hook: it runs first
    TestDriver::MoveMouse(&first, CPoint(10, 10));
    EXPECT_TRUE(first.m_hover);
    TestDriver::MoveMouse(&second, CPoint(10, 10));
    EXPECT_TRUE(second.m_hover);
    // The first hears of the leaving by a posted mouse move.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !first.m_hover; }));
    ASSERT_FALSE(first.m_moves.empty());
    CRect r;
    first.GetClientRect(&r);
    EXPECT_FALSE(r.PtInRect(first.m_moves.back()));

    // The same screen point again changes nothing and posts nothing.
    const size_t before = first.m_moves.size();
    TestDriver::MoveMouse(&second, CPoint(10, 10));
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(first.m_moves.size(), before);

    // Unregistering a window that never was removes nothing.
    CWnd stranger;
    UnregisterMouseHookWnd(&stranger);
    EXPECT_EQ(GetMouseHookWndCount(), 2);
    first.DestroyWindow();
    EXPECT_EQ(GetMouseHookWndCount(), 1);
    EXPECT_TRUE(IsMouseHookInstalled());
    second.DestroyWindow();
    EXPECT_FALSE(IsMouseHookInstalled());
    ASSERT_TRUE(RegisterMouseHookWnd(nullptr));   // a new hook for the next registration
    EXPECT_TRUE(IsMouseHookInstalled());
    UnregisterMouseHookWnd(nullptr);
}

TEST_F(HoverTest, ImageControlFitsAndZooms)
{
    QTemporaryDir dir;
    auto picture = [&](const char* name, int w, int h) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        img.save(path);
        return path.toUtf8();
    };
    CImageControl image;
    ASSERT_TRUE(image.Attach(IDC_PICTURE, &m_host));
    CRect client;
    image.GetClientRect(&client);
    auto draw = [&]() { TestDriver::Grab(&image); };

    struct Case {
        const char* name;
        int w, h;
        int maxZoom;
        BYTE align;
        CSize want;
    };
    const double fitSmall = std::min(double(client.Height()) / 40, double(client.Width()) / 60);
    const Case cases[] = {
        {"small.png", 60, 40, 100, 0, CSize(60, 40)},                                      // never enlarged
        {"large.png", 900, 300, 100, 5, CSize(client.Width(), int(300 * double(client.Width()) / 900))},
        {"zoom.png", 60, 40, 400, 0, CSize(int(60 * fitSmall), int(40 * fitSmall))},     // enlarged up to the zoom
    };
    for (const Case& c : cases) {
        image.m_maxZoom = c.maxZoom;
        image.m_align = c.align;
        ASSERT_TRUE(image.LoadFile(picture(c.name, c.w, c.h).constData())) << c.name;
        draw();
        EXPECT_EQ(image.m_imageRect.Size(), c.want) << c.name;
    }
    // Too much zoom needed: the picture keeps its own size.
    image.m_maxZoom = int(fitSmall * 100) - 1;
    ASSERT_TRUE(image.LoadFile(picture("tiny.png", 60, 40).constData()));
    draw();
    EXPECT_EQ(image.m_imageRect.Size(), CSize(60, 40));
    // Aligned to the bottom right with the margin.
    image.m_maxZoom = 100;
    image.m_align = 2 | 8;
    draw();
    EXPECT_EQ(image.m_imageRect.BottomRight(), CPoint(client.right - 3, client.bottom - 3));

    EXPECT_FALSE(image.LoadFile("/no/such/picture.png"));
    draw();
    EXPECT_TRUE(image.m_imageRect.IsRectEmpty());
    EXPECT_TRUE(image.LoadBase64(""));
    EXPECT_FALSE(image.LoadBase64("!!"));
    image.DestroyWindow();
}

}  // namespace
