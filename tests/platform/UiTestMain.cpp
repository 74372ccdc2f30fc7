// main() of test programs that show windows: the tests run in a throw-away
// user folder with the tests' own fonts (TestEnvironment.h), on headless Qt
// with a fixed screen (96 DPI, no scaling) and fixed input timing, and every
// test starts with the test driver empty and no key or mouse button held.
// So layout, text metrics, pictures and clicks do not depend on the machine
// or on the tests run before.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QStyleHints>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "TestEnvironment.h"
#include "platform/TestDriver.h"

namespace {

/// Qt's own record of held modifiers and mouse buttons changes only with
/// input from the system, so it is cleared with such input: a key release
/// and button releases without modifiers.
void ReleaseQtInputState()
{
    QWidget sink;
    if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&release);
        QCoreApplication::instance()->notify(&sink, &release);
    }
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton,
                                   Qt::ForwardButton}) {
        const Qt::MouseButtons held = QGuiApplication::mouseButtons();
        if (!(held & button))
            continue;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), button, held & ~button,
                            Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&release);
        QCoreApplication::instance()->notify(&sink, &release);
    }
}

/// Every test starts as if it were the program's first: no queued answers
/// or log in the test driver, no key or button held, the mouse where it was
/// when the program started.
class FreshInputListener : public testing::EmptyTestEventListener
{
public:
    FreshInputListener() : m_startPos(QCursor::pos()) {}

private:
    void OnTestStart(const testing::TestInfo&) override
    {
        TestDriver::Reset();
        ReleaseQtInputState();
        QCursor::setPos(m_startPos);
    }

    const QPoint m_startPos;
};

/// The platform's input timing and caret blinking, fixed: a double click
/// is what DoubleClickAt sends, never two clicks that came close enough in
/// time, and a caret is always drawn.
void FixStyleHints()
{
    QStyleHints* hints = QGuiApplication::styleHints();
    hints->setMouseDoubleClickInterval(500);
    hints->setMousePressAndHoldInterval(800);
    hints->setKeyboardInputInterval(400);
    hints->setStartDragDistance(10);
    hints->setStartDragTime(500);
    hints->setWheelScrollLines(3);
    hints->setCursorFlashTime(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!TestEnvironment::Prepare())
        return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("QT_FONT_DPI", "96", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    unsetenv("QT_QPA_PLATFORMTHEME");
    unsetenv("QT_STYLE_OVERRIDE");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    FixStyleHints();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshInputListener);
    return RUN_ALL_TESTS();
}
