// Entry of the widget tests: one QApplication on the offscreen platform.
#include "gui/toolkit/AccessibleRoles.h"
#include "platform/RetiredWork.h"

#include <QApplication>
#include <chrono>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The roles the program gives its own controls, as main() does.
    InstallAccessibleRoles();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Runs the windows let go end before the program tears down what they use.
    RetiredWork::WaitEnded(std::chrono::minutes(1));
    return status;
}
