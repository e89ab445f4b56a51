#pragma once

// Helpers of the desktop tests: pixel positions of grid points, answering modal dialogs and
// scripted file choices.

#include "FileChooser.h"

#include <QApplication>
#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace qbtest {

// Pixel position of grid point (row, col) at pitch 25.
inline QPoint px(int row, int col, int pitch = 25) { return QPoint((col + 1) * pitch, (row + 1) * pitch); }

// Answers the next modal widgets (dialogs, message boxes) in turn as each is shown: runs the
// next answer on it, and the modal loop that showed it continues with whatever the answer
// did (each answer is expected to close the widget). Stops looking when destroyed.
class ModalAnswer {
public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalAnswer(Answer answer)
        : ModalAnswer(std::vector<Answer>{std::move(answer)})
    { }
    explicit ModalAnswer(std::vector<Answer> answers)
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            const Answer& next = m_answers[m_count++];
            if (m_count == m_answers.size())
                m_timer.stop();
            next(w);
        });
        m_timer.start();
    }
    bool answered() const { return m_count > 0; }
    std::size_t count() const { return m_count; }

private:
    std::vector<Answer> m_answers;
    QTimer m_timer;
    std::size_t m_count = 0;
};

// File names given in place of the file dialogs; an empty name is a cancelled dialog.
class ScriptedChooser : public qb::FileChooser {
public:
    QString openName;
    QString saveName;
    QString folderName;
    QStringList captions; // of every question asked, in order

    QString openFileName(QWidget*, const QString& caption, const QString&) override
    {
        captions << caption;
        return openName;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString&) override
    {
        captions << caption;
        return saveName;
    }
    QString directoryName(QWidget*, const QString& caption) override
    {
        captions << caption;
        return folderName;
    }
};

} // namespace qbtest
