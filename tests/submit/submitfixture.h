#pragma once

#include "submit/submissionform.h"
#include "submit/submitandprint.h"
#include "testutils.h"

#include <QJsonObject>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <memory>

// The form the window reads for a post after SubmitandPrintFixture::fillRequired(): an unlocked
// order with held dates, some goods urgent, express chosen, two finished and one rejected photo.
// Tests change the fields their case is about.
SubmissionForm filledForm();

// The submission window on the stand-in's demo order, with an order folder in a sandbox and
// scripted message boxes. A test class derives from it and calls setUp() and tearDown() from its
// init() and cleanup().
class SubmitandPrintFixture
{
protected:
    void setUp();
    void tearDown();
    // Writes `files` (paths below the order folder, with their contents) and loads the photo
    // library from the folder they make.
    void makeOrderFolder(const QList<QPair<QString, QByteArray>> &files);

    // Opens the window, its order detail answered by `detail` when one is given, and waits until
    // the detail has filled the form unless told not to.
    SubmitandPrint *open(const QJsonObject &detail = QJsonObject(), bool waitForFill = true);
    // Types what every submission needs into the open window.
    void fillRequired();
    int posts(const QString &module, const QString &action) const
    {
        return m_server->recordsFor(module, action).size();
    }
    // Every box shown so far as "title|text".
    QStringList shownTexts() const;
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    // The sheet a submission left open, null when there is none.
    template <typename T> static T *openSheet() { return topLevels<T>().value(0); }

    std::unique_ptr<TestSandbox> m_sandbox;
    std::unique_ptr<StandinProcess> m_server;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<CannedHttpServer> m_canned;
    QPointer<SubmitandPrint> m_window;
    // The order folder, with its trailing "/".
    QString m_order;
};
