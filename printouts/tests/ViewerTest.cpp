// The plain-text viewer and its find dialog, driven by their control names.
#include "printouts/tests/FinestreFixture.h"

#include "common/FinestreAperte.h"
#include "platform/fulltext/TextExtractor.h"
#include "printouts/FrmTrova.h"
#include "printouts/VistaTesto.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <random>

using namespace finestre_test;

namespace
{

void trova(const QString &testo)
{
    auto *dialogo = ui::Forms::instance<FrmTrova>();
    // The dialog hides after each successful search, so it is shown again for every use. The
    // search goes to whichever text viewer is active, which is why tests with two viewers set the
    // focus first.
    dialogo->Show();
    dialogo->TxtTrova->setText(testo);
    QTest::mouseClick(dialogo->CmdTrovaSuccessivo, Qt::LeftButton);
}

} // namespace

TEST_F(Finestre, FormFeedsShowAsLineBreaksAndTheFileStaysAsItWas)
{
    const QByteArray contenuto = "pagina uno\r\n\fpagina due\r\nfine\f";
    const QString percorso = file(QStringLiteral("stampa.txt"), contenuto);
    frmBigFoot *v = viewer(percorso);
    EXPECT_EQ(v->Caption(), percorso);
    // CR LF becomes one line break and the form feed another, hence the empty line before "pagina
    // due" and the break after "fine".
    EXPECT_EQ(v->TxtFile->toPlainText(), QStringLiteral("pagina uno\n\npagina due\nfine\n"));
    // The file is read again from disk, since the conversion must touch only the text in the
    // window.
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), contenuto);
    EXPECT_EQ(v->control<QAction>(QStringLiteral("mnuTrovasucc"))->text(),
              QStringLiteral("Find next"));

    // An empty File leaves the window empty.
    auto *vuoto = ui::Forms::create<frmBigFoot>();
    vuoto->OpenFile();
    EXPECT_TRUE(vuoto->TxtFile->toPlainText().isEmpty());
}

// Foundpos is the position just after the last match, where find next resumes; for "ab" that is
// the match's start plus 2. A search that finds nothing more sets it back to 0.
TEST_F(Finestre, FindAndFindNextWalkTheTextAndStartAgainAfterTheEnd)
{
    frmBigFoot *v = viewer(file(QStringLiteral("ab.txt"), "ab ab"));
    // Find next before any find does nothing.
    v->mnuTrovasucc->trigger();
    EXPECT_EQ(v->Foundpos, 0);

    struct Passo {
        bool dacapo;   // Find (from the start) or find next
        int posizione; // the selection's start, -1 for the end-of-search box
    };
    // In "ab ab" the matches start at 0 and 3. The third step runs off the end and resets
    // Foundpos, so the fourth finds 0 again. The fifth is a new Find: it must give 0 too, where
    // continuing from 2 would give 3.
    const Passo passi[] = {{true, 0}, {false, 3}, {false, -1}, {false, 0}, {true, 0}};
    for (const Passo &p : passi) {
        // The answer has to be queued before the step, because the message box opens while the
        // step runs.
        if (p.posizione < 0)
            script().answerMsgBox(ui::vbOK);
        if (p.dacapo)
            trova(QStringLiteral("ab"));
        else
            v->mnuTrovasucc->trigger();
        if (p.posizione < 0) {
            EXPECT_EQ(script().last().text, QStringLiteral("End of the search"));
            EXPECT_EQ(v->Foundpos, 0);
        } else {
            EXPECT_EQ(v->TxtFile->selectionStart(), p.posizione);
            EXPECT_EQ(v->Foundpos, p.posizione + 2);
        }
    }
    EXPECT_FALSE(ui::Forms::instance<FrmTrova>()->Visible()); // hidden after each find

    // The dialog's initial blank searches for a blank.
    ui::Forms::unload<FrmTrova>();
    auto *dialogo = ui::Forms::instance<FrmTrova>();
    EXPECT_EQ(dialogo->TxtTrova->text(), QStringLiteral(" "));
    QTest::mouseClick(dialogo->CmdTrovaSuccessivo, Qt::LeftButton);
    // The only blank of "ab ab" is at 2, so the search resumes after it, at 3.
    EXPECT_EQ(v->Foundpos, 3);

    // Not found: 457 and Foundpos back to 0.
    script().answerMsgBox(ui::vbOK);
    trova(QStringLiteral("zz"));
    // A Find that fails from the start has a message of its own, different from the one given when
    // find next reaches the end.
    EXPECT_EQ(script().last().text, QStringLiteral("Word not found"));
    EXPECT_EQ(v->Foundpos, 0);
}

TEST_F(Finestre, UpperCaseAndWholeWordsAreTheViewersOwnFlags)
{
    frmBigFoot *v = viewer(file(QStringLiteral("casi.txt"), "Abete abetaia abete"));
    auto *dialogo = ui::Forms::instance<FrmTrova>();
    dialogo->Show();
    dialogo->chkMaiusc->click();
    EXPECT_EQ(v->OptionSearch, frmBigFoot::Maiuscole);
    trova(QStringLiteral("abete"));
    // With case respected, "Abete" at 0 does not match, and "abetaia" at 6 differs in its fifth
    // letter; the match is the last word, at 14.
    EXPECT_EQ(v->TxtFile->selectionStart(), 14);

    // Closed and opened again the box is unchecked, yet the viewer still matches case.
    QTest::mouseClick(dialogo->CmdAnnulla, Qt::LeftButton);
    dialogo = ui::Forms::instance<FrmTrova>();
    EXPECT_FALSE(dialogo->chkMaiusc->isChecked());
    trova(QStringLiteral("abete"));
    EXPECT_EQ(v->TxtFile->selectionStart(), 14);
    dialogo = ui::Forms::instance<FrmTrova>();
    // The new box is unchecked while the viewer's flag is still set, so it takes two clicks to
    // clear it: one to check the box and one to uncheck it.
    dialogo->chkMaiusc->click();
    dialogo->chkMaiusc->click();
    EXPECT_EQ(v->OptionSearch, 0);
    trova(QStringLiteral("abet"));
    // Matching without case again, "abet" is found in the capitalised "Abete".
    EXPECT_EQ(v->TxtFile->selectionStart(), 0);
    dialogo->chkParolIntere->click();
    // Find next is made to start inside the first word. The "abet" at 6 and at 14 are both
    // followed by a letter, so neither counts as a whole word.
    v->Foundpos = 1;
    script().answerMsgBox(ui::vbOK);
    v->mnuTrovasucc->trigger(); // "abet" is no whole word anywhere after the start
    EXPECT_EQ(script().last().text, QStringLiteral("End of the search"));
}

// The searched text and the position belong to each viewer, while the find dialog is shared and
// works on the active one. The keys T1, T2 and T3 show that a number is not given out again after
// its window closes.
TEST_F(Finestre, TwoViewersKeepTheirOwnSearchesAndKeysAreNeverReused)
{
    frmBigFoot *primo = viewer(file(QStringLiteral("uno.txt"), "uno due uno"));
    frmBigFoot *secondo = viewer(file(QStringLiteral("due.txt"), "tre tre"));
    EXPECT_EQ(primo->numero, QStringLiteral("T1"));
    EXPECT_EQ(secondo->numero, QStringLiteral("T2"));
    trova(QStringLiteral("tre"));
    // The viewer opened last was the active one; the focus moves the dialog's next search to the
    // first.
    primo->SetFocus();
    trova(QStringLiteral("uno"));
    EXPECT_EQ(primo->StringaCercata, QStringLiteral("uno"));
    EXPECT_EQ(secondo->StringaCercata, QStringLiteral("tre"));
    secondo->mnuTrovasucc->trigger();
    // The second "tre" starts at 4 and ends at 7. The search for "uno" made in the other viewer in
    // between has changed nothing here.
    EXPECT_EQ(secondo->Foundpos, 7);
    primo->mnuTrovasucc->trigger();
    EXPECT_EQ(primo->Foundpos, 11);

    primo->MnuEsci->trigger();
    // The closed window is deleted through a deferred event, which is delivered now so that the
    // check on the open windows sees the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Generiche::FinestreAperte.contains(QStringLiteral("T1")));
    EXPECT_EQ(viewer(QString())->numero, QStringLiteral("T3"));
}

TEST_F(Finestre, TheFindDialogDoesNothingWithoutAnActiveTextViewer)
{
    auto *dialogo = ui::Forms::instance<FrmTrova>();
    dialogo->Show();
    dialogo->TxtTrova->setText(QStringLiteral("x"));
    dialogo->chkMaiusc->click();
    QTest::mouseClick(dialogo->CmdTrovaSuccessivo, Qt::LeftButton);
    // After a search that reached a viewer the dialog would be hidden, so its staying visible
    // shows that the click ended early.
    EXPECT_TRUE(dialogo->Visible()); // no viewer: nothing searched, nothing shown
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(Finestre, TheTextBoxSelectsByKeysAndMouseCopiesAndShowsWhatItFinds)
{
    frmBigFoot *v = viewer(file(QStringLiteral("righe.txt"), "uno\r\ndue\rtre\nquattro"));
    VistaTesto *t = v->TxtFile;
    // CR LF, a lone CR and a lone LF each make one line break, so the four words stand on four
    // lines.
    EXPECT_EQ(t->toPlainText(), QStringLiteral("uno\ndue\ntre\nquattro"));
    EXPECT_EQ(t->righe(), 4);

    // Shift with the arrows and End select; Ctrl+C copies the selection.
    QTest::keyClick(t, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(t, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(t->selectedText(), QStringLiteral("uno\ndue"));
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("uno\ndue"));
    QTest::keyClick(t, Qt::Key_Right);
    EXPECT_FALSE(t->hasSelection());
    // Right moves on from the cursor at 7, over the line break to 8, and drops the selection.
    EXPECT_EQ(t->cursorPosition(), 8);
    QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(t->selectedText(), t->toPlainText());

    // A double click selects the word under the pointer; a press and a drag select from it.
    const QFontMetrics m(t->font());
    const int x = m.horizontalAdvance(QLatin1Char('x'));
    const int y = m.lineSpacing();
    // The point is the middle of the second character in the fourth line; rows and columns are
    // counted from 0, using the width of "x" for each column.
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, QPoint(4 + x + x / 2, 3 * y + y / 2));
    EXPECT_EQ(t->selectedText(), QStringLiteral("quattro"));
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, QPoint(4 + x, y / 2));
    // The move is built by hand so that it carries the left button as held with no button as its
    // cause, which is what makes it a drag.
    QMouseEvent trascina(QEvent::MouseMove, QPointF(4 + 2 * x, 2 * y + y / 2),
                         t->viewport()->mapToGlobal(QPointF(4 + 2 * x, 2 * y + y / 2)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t->viewport(), &trascina);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, QPoint(4 + 2 * x, 2 * y + y / 2));
    // The press falls before the second letter of "uno", position 1, and the drag ends two
    // characters into "tre", position 10; the selection is what lies between.
    EXPECT_EQ(t->selectedText(), QStringLiteral("no\ndue\ntr"));

    // A match far down the text is scrolled into view.
    QByteArray lunga;
    for (int i = 0; i < 2000; ++i)
        lunga += "riga " + QByteArray::number(i) + "\n";
    frmBigFoot *grande = viewer(file(QStringLiteral("lunga.txt"), lunga));
    trova(QStringLiteral("riga 1500"));
    VistaTesto *g = grande->TxtFile;
    const int riga = g->verticalScrollBar()->value();
    EXPECT_LE(riga, 1500);
    EXPECT_GT(riga + g->viewport()->height() / y, 1500);
    EXPECT_EQ(g->selectedText(), QStringLiteral("riga 1500"));
}

// A CR and a LF count as one break only when they touch. In the first case they are bytes 16 and
// 17, so a pair split between two blocks must still be one. In "\r\f\n" the form feed keeps them
// apart and three breaks result. Bytes that are not valid UTF-8 are expected to read as
// Windows-1252.
TEST_F(Finestre, TheTextBoxDecodesAsTheFileSaysAndCountsPositionsInCharacters)
{
    struct Caso {
        const char *nome;
        // The UTF-16 case gives its length, 10, explicitly: its text contains zero bytes, and the
        // constructor would otherwise stop at the first one.
        QByteArray byte;
        QString testo;
        // One more than the line breaks of the expected text, so an empty file has one line.
        int righe;
    };
    // Long enough that the index reads them sixteen bytes at a time and then byte by byte.
    const Caso casi[] = {
        {"ascii, CR LF across two blocks", QByteArray("123456789012345\r\n89\r\r\nx\r"),
         QStringLiteral("123456789012345\n89\n\nx\n"), 5},
        {"Windows-1252", QByteArray("caff\xe8 \x80uro\r\nfine e ancora"),
         QStringLiteral("caff\u00e8 \u20acuro\nfine e ancora"), 2},
        {"UTF-8, a character beyond 16 bits",
         QByteArray("\xc3\xa8\xf0\x9f\x98\x80x\r\ny\xc3\xa8z 0123456789\xc3\xa8"),
         QStringLiteral("\u00e8\U0001F600x\ny\u00e8z 0123456789\u00e8"), 2},
        {"UTF-8 with its mark",
         QByteArray("\xef\xbb\xbf"
                    "a\xc3\xa8\nb"),
         QStringLiteral("a\u00e8\nb"), 2},
        {"UTF-16 with its mark",
         QByteArray("\xff\xfe"
                    "a\0\r\0\n\0\xe8\0",
                    10),
         QStringLiteral("a\n\u00e8"), 2},
        {"form feeds beside line breaks", QByteArray("0123456789a\r\f\nb\f\r\nc\f"),
         QStringLiteral("0123456789a\n\n\nb\n\nc\n"), 7},
        {"form feeds in UTF-8",
         QByteArray("\xc3\xa8\f\xf0\x9f\x98\x80\fz\r\n\f0123456789\f\xc3\xa8"),
         QStringLiteral("\u00e8\n\U0001F600\nz\n\n0123456789\n\u00e8"), 6},
        {"form feeds in Windows-1252", QByteArray("\xe8\fx\x80 0123456789\f\xe8"),
         QStringLiteral("\u00e8\nx\u20ac 0123456789\n\u00e8"), 3},
        {"empty", QByteArray(), QString(), 1},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        VistaTesto *t = viewer(file(QStringLiteral("testo.txt"), c.byte))->TxtFile;
        EXPECT_EQ(t->toPlainText(), c.testo);
        // Sizes and positions are in the 16-bit units of QString: the character U+1F600 counts as
        // two.
        EXPECT_EQ(t->dimensione(), c.testo.size());
        EXPECT_EQ(t->righe(), c.righe);
        // Every piece of the text, as the whole text's own piece.
        for (qsizetype da = 0; da <= c.testo.size(); ++da)
            for (qsizetype n = 0; da + n <= c.testo.size() + 1; ++n)
                ASSERT_EQ(t->testo(da, n), c.testo.mid(da, n)) << da << " " << n;
        // Each character is found where the whole text has it.
        for (qsizetype i = 0; i < c.testo.size(); ++i) {
            const QString uno = c.testo.mid(i, 1);
            // Half of a surrogate pair is no character on its own, so it is not searched for; nor
            // are line breaks.
            if (uno.front().isSurrogate() || uno == QStringLiteral("\n"))
                continue;
            EXPECT_EQ(t->find(uno, 0, QTextDocument::FindCaseSensitively), c.testo.indexOf(uno));
        }
        // In the empty case this asks for 1 to 0, outside the text, and the selection must come
        // out empty.
        t->setSelection(1, c.testo.size());
        EXPECT_EQ(t->selectedText(), c.testo.mid(1));
    }
}

TEST_F(Finestre, FindReachesAcrossTheBlocksItDecodes)
{
    // The box decodes a mebibyte of text at a time.
    constexpr qsizetype blocco = 1 << 20;
    // Three characters short of a block, so that "parola" has three letters in the first block and
    // three in the second.
    const QByteArray riempi(blocco - 3, '.');
    VistaTesto *t =
        viewer(file(QStringLiteral("blocchi.txt"),
                    riempi + "parola\r\n" + QByteArray(blocco, 'x') + "parola parola\f"))
            ->TxtFile;
    EXPECT_EQ(t->find(QStringLiteral("parola"), 0), blocco - 3); // across the first block's end
    EXPECT_EQ(t->selectedText(), QStringLiteral("parola"));
    // The first word and its line break take 7 characters and the run of "x" a whole block, which
    // puts the second "parola" at 2097156. The third starts 7 further on, after the word and a
    // blank.
    const qsizetype seconda = blocco - 3 + 7 + blocco;
    EXPECT_EQ(t->find(QStringLiteral("PAROLA"), blocco), seconda);
    // A letter before it in the block before: no whole word there.
    EXPECT_EQ(t->find(QStringLiteral("parola"), blocco, QTextDocument::FindWholeWords),
              seconda + 7);
    // The start is one past the beginning of the last word, so nothing is left to find.
    EXPECT_EQ(t->find(QStringLiteral("parola"), seconda + 8), -1);
    // The form feed at the end became a line break.
    EXPECT_EQ(t->righe(), 3);
    // Twenty characters are asked for, but the text ends after seven; the piece is cut there.
    EXPECT_EQ(t->testo(seconda + 7, 20), QStringLiteral("parola\n"));
}

TEST_F(Finestre, TheTextBoxReadsArbitraryBytesAsTheDecoderDoes)
{
    // Seeded pieces of text: line breaks, form feeds, UTF-8 of every length, bytes that break it.
    const QByteArray pezzi[] = {"a",
                                "Z",
                                " ",
                                "\r",
                                "\n",
                                "\f",
                                "\r\n",
                                "\xc3\xa8",
                                "\xe2\x82\xac",
                                "\xf0\x9f\x98\x80",
                                "\x80",
                                "\xe8",
                                "\xc3",
                                "0123456789abcdef"};
    // The seed is fixed, so each run tries the same 3000 texts and a failure can be repeated.
    std::mt19937 caso(15);
    // One box serves all the rounds, so setBytes must leave nothing of the previous text, index or
    // line count behind.
    VistaTesto t;
    for (int giro = 0; giro < 3000; ++giro) {
        // Every seventh round starts with the UTF-8 byte order mark; up to 23 random pieces
        // follow.
        QByteArray byte = giro % 7 == 0 ? QByteArray("\xef\xbb\xbf") : QByteArray();
        for (int k = int(caso() % 24); k > 0; --k)
            byte += pezzi[caso() % std::size(pezzi)];
        QString atteso = velmora::fulltext::decodePlainText(byte);
        // CR LF has to be replaced before the lone CR, or each pair would become two line breaks.
        atteso.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        atteso.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        atteso.replace(QLatin1Char('\f'), QLatin1Char('\n'));
        t.setBytes(byte);
        // setBytes leaves form feeds in place; they turn into line breaks only on this separate
        // call.
        if (t.haSaltiPagina())
            t.saltiPaginaACapo();
        ASSERT_EQ(t.toPlainText(), atteso) << byte.toHex().toStdString();
        ASSERT_EQ(t.righe(), atteso.count(QLatin1Char('\n')) + 1) << byte.toHex().toStdString();
        // An empty text has no position to draw, and the remainder by zero must be avoided.
        const qsizetype da = atteso.isEmpty() ? 0 : qsizetype(caso() % atteso.size());
        const qsizetype n = qsizetype(caso() % 20);
        ASSERT_EQ(t.testo(da, n), atteso.mid(da, n)) << byte.toHex().toStdString();
        // One to four characters from a random place, fewer near the end. The same piece may occur
        // earlier too, so the result is compared with indexOf and not with `da`.
        const QString cercato = atteso.mid(da, n % 4 + 1);
        if (!cercato.isEmpty())
            ASSERT_EQ(t.find(cercato, 0, QTextDocument::FindCaseSensitively),
                      atteso.indexOf(cercato))
                << byte.toHex().toStdString();
    }
}
