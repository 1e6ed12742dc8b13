// GoogleTest entry for tests that need a QApplication. CTest runs them on the
// offscreen platform; test discovery runs the binary without that setting,
// so default to offscreen here too (a display is never needed).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
