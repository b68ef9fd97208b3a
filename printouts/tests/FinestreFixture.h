// Shared set-up of the printouts' window tests: a main window frame to hold the text viewers,
// files written in the test's own data root, and the program's printer sent to a PDF file that
// Poppler reads back.
#pragma once

#include "common/MainApi.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Forms.h"
#include "printouts/frmBigFoot.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPrinter>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

#include <memory>

namespace finestre_test
{

using velmora::test::script;

class Principale : public ui::MdiForm
{
};

class Finestre : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainApi::BaseLingua = 5000;
        home = qEnvironmentVariable("VELMORA_DATA_HOME");
        QDir().mkpath(home);
        principale = new Principale;
        ui::Forms::load(principale);
        principale->Show();
        pdf = home + QStringLiteral("/stampa.pdf");
        QPrinter &p = ui::printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setPageSize(QPageSize(QPageSize::A4));
    }
    void TearDown() override { MainApi::BaseLingua = 0; }

    QString file(const QString &nome, const QByteArray &contenuto)
    {
        const QString percorso = home + QLatin1Char('/') + nome;
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
        return percorso;
    }

    // A viewer on a file, shown and made the active child as the callers do.
    frmBigFoot *viewer(const QString &percorso)
    {
        auto *v = ui::Forms::create<frmBigFoot>();
        v->File = percorso;
        v->OpenFile();
        v->Show();
        v->SetFocus();
        return v;
    }

    // The printed PDF's pages, each as its lines of text (empty lines are not in a PDF's text).
    QList<QStringList> pagine() const
    {
        QList<QStringList> risultato;
        std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(pdf));
        if (!doc)
            return risultato;
        for (int i = 0; i < doc->numPages(); ++i) {
            std::unique_ptr<Poppler::Page> pagina(doc->page(i));
            QStringList righe = pagina->text(QRectF()).split(QLatin1Char('\n'));
            while (!righe.isEmpty() && righe.last().isEmpty())
                righe.removeLast();
            risultato.append(righe);
        }
        return risultato;
    }

    QString home, pdf;
    Principale *principale = nullptr;
};

} // namespace finestre_test
