// Qt's own texts in the program's language: the standard buttons of a message box and the file
// dialog speak Italian once Qt's Italian translation is in place, and English again after.
#include "platform/ui/QtLanguage.h"
#include "platform/ui/Constants.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/QtDialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace
{

// The buttons' texts, in alphabetical order.
QStringList buttonTexts(const QList<QAbstractButton *> &buttons)
{
    QStringList texts;
    for (const QAbstractButton *b : buttons)
        texts << b->text();
    texts.sort();
    return texts;
}

// What the file dialog shows: its title, its buttons and its labels.
QStringList fileDialogTexts()
{
    ui::FileDialogRequest r;
    r.filter = QStringLiteral("Text (*.txt)|*.txt");
    std::unique_ptr<QFileDialog> dialog = ui::makeFileDialog(r, nullptr);
    QStringList texts{dialog->windowTitle()};
    for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
        texts << buttonTexts(box->buttons());
    for (const QLabel *l : dialog->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts;
}

} // namespace

TEST(QtLanguage, StandardButtonsAndTheFileDialogFollowTheLanguageSet)
{
    const ui::MsgBoxRequest question{QStringLiteral("Uscire?"),
                                     ui::vbYesNoCancel + ui::vbQuestion,
                                     QStringLiteral("Velmora"),
                                     {},
                                     0};
    const QStringList englishDialog = fileDialogTexts();
    ASSERT_TRUE(englishDialog.contains(QStringLiteral("Look in:")))
        << englishDialog.join('|').toStdString();

    ASSERT_TRUE(ui::setQtLanguage(QStringLiteral("it")));
    EXPECT_EQ(ui::qtLanguage(), QStringLiteral("it"));
    EXPECT_EQ(buttonTexts(ui::makeMessageBox(question, nullptr)->buttons()),
              (QStringList{"&No", "&Sì", "Annulla"}));
    const QStringList italianDialog = fileDialogTexts();
    for (const char *text : {"Look in:", "File &name:", "Files of type:", "&Open", "Cancel"})
        EXPECT_FALSE(italianDialog.contains(QLatin1String(text)))
            << text << " in " << italianDialog.join('|').toStdString();
    EXPECT_TRUE(italianDialog.contains(QStringLiteral("Cerca in:")))
        << italianDialog.join('|').toStdString();
    // The file dialog's months and file types come from the default locale.
    EXPECT_EQ(QLocale().monthName(12, QLocale::ShortFormat), QStringLiteral("dic"));

    // Switching back: English, Qt's own, with nothing to load.
    EXPECT_TRUE(ui::setQtLanguage(QStringLiteral("en")));
    EXPECT_EQ(buttonTexts(ui::makeMessageBox(question, nullptr)->buttons()),
              (QStringList{"&No", "&Yes", "Cancel"}));
    EXPECT_EQ(fileDialogTexts(), englishDialog);
    EXPECT_EQ(QLocale().monthName(12, QLocale::ShortFormat), QStringLiteral("Dec"));
}

TEST(QtLanguage, ALanguageQtHasNoTranslationForLeavesItsTextsEnglish)
{
    ASSERT_TRUE(ui::setQtLanguage(QStringLiteral("it_IT")));
    EXPECT_FALSE(ui::setQtLanguage(QStringLiteral("kl")));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}
