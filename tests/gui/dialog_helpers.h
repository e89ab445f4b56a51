#pragma once

// Helpers of the tests that drive dialogs through their widgets.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace qbtest {

// Schedules drive for the modal dialog of type D that opens next (once the event loop runs); a
// dialog still open afterwards is rejected so that a failing check cannot hang the test.
template <class D = QDialog, class F>
void whenShown(F drive)
{
    QTimer::singleShot(0, [drive] {
        auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no modal dialog of the expected kind open";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        drive(*dlg);
        if (dlg->isVisible())
            dlg->reject();
    });
}

// The child widget of the given type and object name; a failure when there is none.
template <class W>
W* child(QWidget& parent, const char* name)
{
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace qbtest
