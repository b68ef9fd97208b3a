// Every window of velmora32, and Qt's own dialogs as the program shows them, speak the program's
// language: in the Italian program no visible text (caption, label, button, tooltip, menu entry,
// column header, tab) is a text that the string table has in English only, or holds a word that
// only English uses; and the other way round in the English program. No label, button or frame
// cuts its text either, in both languages.
//
// A word belongs to one language alone when the string table's texts of that language, or the
// system's word list of that language (Debian's witalian and wamerican), have it and neither the
// other language's texts nor its word list do: "Sfoglia" and "sistema" are Italian, "Browse" and
// "System" English. A word both languages use ("Zoom", "File", "Thumbnail", "con") says nothing.
// What a window shows of the archive's own data (folder names, titles) is the user's, not the
// program's, and is left out.
#include "common/MainApi.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Interaction.h"
#include "tools/shots/Finestre.h"
#include "tools/shots/Pictures.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

constexpr int kInglese = 5000;

// Names, which are no language's: the dithering methods are named after their authors; the unit
// types are the archive's own words, shown as they stand in every language.
// The palette picker's caption is a fixed text of the image editor, the same in every language.
const QStringList kNomi = {
    QStringLiteral("Floyd Stein"), QStringLiteral("Sierra"),   QStringLiteral("Stevenson Arce"),
    QStringLiteral("Removable"),   QStringLiteral("Fix"),      QStringLiteral("Remote"),
    QStringLiteral("CD ROM"),      QStringLiteral("RAM DISK"), QStringLiteral("Palette Index =")};

// A text as the user reads it: without the accelerator marks, blanks run together.
QString letto(QString text)
{
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text.simplified();
}

QStringList parole(const QString &text)
{
    static const QRegularExpression separatori(QStringLiteral("[^\\p{L}]+"));
    QStringList out;
    for (const QString &p : text.toLower().split(separatori, Qt::SkipEmptyParts))
        if (p.size() > 1)
            out << p;
    return out;
}

// The texts of one language of the string table, and the words of that language: those of the
// texts and of the word list.
struct Lingua {
    QSet<QString> testi;
    QSet<QString> parole;
};

Lingua lingua(int base, const QString &elencoParole)
{
    Lingua l;
    for (int id = 1; id <= 1074; ++id) {
        const QString t = letto(StringTable::entry(base + id));
        if (t.isEmpty())
            continue;
        l.testi.insert(t);
        for (const QString &p : parole(t))
            l.parole.insert(p);
    }
    // The word list's common words; a capitalised entry is a name or an abbreviation.
    QFile file(elencoParole);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text))
        << elencoParole.toStdString() << ": scripts/install-deps installs it";
    for (const QString &riga : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!riga.isEmpty() && riga == riga.toLower() && !riga.contains(QLatin1Char('\'')))
            l.parole.insert(riga);
    return l;
}

// What a window shows, each text with where it stands and, for a label, a button or a frame,
// the widget that shows it.
struct Visto {
    QString dove;
    QString testo;
    QWidget *widget = nullptr;
};

void aggiungi(QList<Visto> &visti, const QString &dove, const QString &testo,
              QWidget *widget = nullptr)
{
    if (!letto(testo).isEmpty())
        visti.append({dove, testo, widget});
}

// True when the widget cannot show the whole of its text: a line of a label longer than the
// label (a word-wrapped one: more lines than its height holds), a button's or a frame's caption
// longer than the room the widget leaves it.
bool tagliato(QWidget *w, const QString &testo)
{
    const QFontMetrics misura(w->font());
    int larghezza = 0;
    for (const QString &riga : testo.split(QLatin1Char('\n')))
        larghezza = std::max(larghezza, misura.horizontalAdvance(letto(riga)));
    const QStyle *stile = w->style();
    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (Qt::mightBeRichText(l->text()) || !l->pixmap().isNull())
            return false;
        if (l->wordWrap())
            return l->heightForWidth(l->width()) > l->height();
        return larghezza > l->contentsRect().width();
    }
    if (qobject_cast<QCheckBox *>(w))
        return stile->pixelMetric(QStyle::PM_IndicatorWidth) +
                   stile->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + larghezza >
               w->width();
    if (qobject_cast<QRadioButton *>(w))
        return stile->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                   stile->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + larghezza >
               w->width();
    if (auto *b = qobject_cast<QPushButton *>(w))
        return larghezza + (b->icon().isNull() ? 0 : b->iconSize().width() + 4) + 6 > w->width();
    if (qobject_cast<QGroupBox *>(w))
        return larghezza + 12 > w->width();
    return false;
}

void menu(QList<Visto> &visti, const QList<QAction *> &voci)
{
    for (QAction *a : voci) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        aggiungi(visti, QStringLiteral("menu ") + a->objectName(), a->text());
        if (a->menu())
            menu(visti, a->menu()->actions());
    }
}

// The texts of the widgets of `finestra` that show on its current pages.
void testiVisibili(QWidget *finestra, QList<Visto> &visti)
{
    aggiungi(visti, QStringLiteral("caption"), finestra->windowTitle());
    QList<QWidget *> widgets = finestra->findChildren<QWidget *>();
    widgets.prepend(finestra);
    for (QWidget *w : widgets) {
        if (w != finestra && !w->isVisibleTo(finestra))
            continue;
        const QString nome = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        aggiungi(visti, QStringLiteral("tooltip of ") + nome, w->toolTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            aggiungi(visti, QStringLiteral("label ") + nome, l->text(), l);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            aggiungi(visti, QStringLiteral("button ") + nome, b->text(), b);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            aggiungi(visti, QStringLiteral("frame ") + nome, g->title(), g);
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i)) {
                    aggiungi(visti, QStringLiteral("tab of ") + nome, t->tabText(i));
                    aggiungi(visti, QStringLiteral("tab tooltip of ") + nome, t->tabToolTip(i));
                }
        if (auto *barra = qobject_cast<QMenuBar *>(w))
            menu(visti, barra->actions());
        if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i))
                    aggiungi(visti, QStringLiteral("column header of ") + nome,
                             h->model()->headerData(i, h->orientation()).toString());
    }
    if (auto *principale = qobject_cast<QMainWindow *>(finestra)) {
        // The pop-up menus: hidden in the bar, their entries shown at the mouse.
        for (QAction *a : principale->menuBar()->actions())
            if (!a->isVisible() && a->menu())
                menu(visti, a->menu()->actions());
    }
}

// The texts of every page of the window: each visible tab of each tab widget in turn.
QList<Visto> testiDellaFinestra(QWidget *finestra)
{
    QList<Visto> visti;
    testiVisibili(finestra, visti);
    for (QTabWidget *schede : finestra->findChildren<QTabWidget *>()) {
        if (!schede->isVisibleTo(finestra))
            continue;
        const int prima = schede->currentIndex();
        for (int i = 0; i < schede->count(); ++i) {
            if (!schede->isTabVisible(i) || i == prima)
                continue;
            schede->setCurrentIndex(i);
            testiVisibili(schede->widget(i), visti);
        }
        schede->setCurrentIndex(prima);
    }
    return visti;
}

class LinguaFinestre : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ui::setInteraction(&nessuno_);
        ASSERT_TRUE(shots::fillArchive());
        // The longest first, so that a title goes whole before a word of it.
        dati_ = shots::archiveData() + kNomi;
        std::sort(dati_.begin(), dati_.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        italiano_ = lingua(0, QStringLiteral("/usr/share/dict/italian"));
        inglese_ = lingua(kInglese, QStringLiteral("/usr/share/dict/american-english"));
    }

    // What is wrong with a text shown in the language of `base`; empty when nothing is.
    QString difetto(const QString &testo, int base) const
    {
        const Lingua &propria = base == 0 ? italiano_ : inglese_;
        const Lingua &altra = base == 0 ? inglese_ : italiano_;
        QString t = letto(testo);
        for (const QString &dato : dati_)
            t.replace(dato, QStringLiteral(" "), Qt::CaseInsensitive);
        t = t.simplified();
        if (altra.testi.contains(t) && !propria.testi.contains(t))
            return QStringLiteral("a text of the other language");
        for (const QString &p : parole(t))
            if (altra.parole.contains(p) && !propria.parole.contains(p))
                return QStringLiteral("the other language's word \"%1\"").arg(p);
        return {};
    }

    QStringList difetti(const QString &finestra, const QList<Visto> &visti, int base) const
    {
        QStringList out;
        for (const Visto &v : visti) {
            QString d = difetto(v.testo, base);
            if (d.isEmpty() && v.widget && tagliato(v.widget, v.testo))
                d = QStringLiteral("cut: the widget is too small for it");
            if (!d.isEmpty())
                out << QStringLiteral("%1, %2: \"%3\": %4").arg(finestra, v.dove, v.testo, d);
        }
        return out;
    }

    shots::Unattended nessuno_;
    QStringList dati_;
    Lingua italiano_, inglese_;
};

TEST_P(LinguaFinestre, EveryWindowSpeaksTheProgramsLanguageOnlyAndShowsItsTextsWhole)
{
    const int base = GetParam();
    ASSERT_TRUE(shots::start(base));
    QStringList trovati;
    int finestre = 0;
    for (const shots::Window &w : shots::windows()) {
        const QString nome = QString::fromLatin1(w.name) +
                             (w.part ? QLatin1Char('-') + QLatin1String(w.part) : QString());
        const bool aperta = shots::withWindow(w, [&](ui::FormBase &f) {
            trovati << difetti(nome, testiDellaFinestra(f.outerWindow()), base);
        });
        EXPECT_TRUE(aperta) << nome.toStdString();
        finestre += aperta;
    }
    for (const shots::QtDialog &d : shots::qtDialogs()) {
        // Laid out as it is shown (a message box sizes its text when shown).
        std::unique_ptr<QDialog> dialogo = d.make();
        dialogo->show();
        shots::settle();
        trovati << difetti(QString::fromLatin1(d.name), testiDellaFinestra(dialogo.get()), base);
        dialogo->hide();
    }
    shots::stop();
    EXPECT_GT(finestre, 60);
    EXPECT_TRUE(trovati.isEmpty()) << trovati.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lingue, LinguaFinestre, ::testing::Values(0, kInglese),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 0 ? "Italiano" : "English";
                         });

} // namespace
