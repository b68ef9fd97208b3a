// The harness itself: a step fails on a window that throws, on a stand-in window shown even for a
// moment, and on a text of the other language's table; a text both tables hold is fine.
#include "tests/journeys/Viaggio.h"

#include <gtest/gtest-spi.h>

using namespace viaggi;

namespace
{

class Controlli : public Viaggio
{
protected:
    // The failures a step reports, without failing this test.
    QStringList fallimenti(const std::function<void()> &azione)
    {
        ::testing::TestPartResultArray risultati;
        {
            ::testing::ScopedFakeTestPartResultReporter intercetta(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &risultati);
            passo(QStringLiteral("prova"), azione);
        }
        QStringList m;
        for (int i = 0; i < risultati.size(); ++i)
            m << QString::fromUtf8(risultati.GetTestPartResult(i).message());
        return m;
    }
};

class Segnaposto : public FinestraSegnaposto
{
};

} // namespace

TEST_P(Controlli, AStepFailsOnAThrowAStandInAndATextOfTheOtherLanguage)
{
    // The English text of an id that differs between the languages, and one both tables share.
    int id = 1;
    while (id < 1074 && (StringTable::entry(id).isEmpty() || StringTable::entry(5000 + id).isEmpty() ||
                         testiLingua(Italiano).contains(normale(StringTable::entry(5000 + id)))))
        ++id;
    const QString inglese = StringTable::entry(5000 + id);

    QStringList f = fallimenti([] { throw std::runtime_error("guasto"); });
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f.at(0).contains(QStringLiteral("threw: guasto"))) << f.at(0).toStdString();

    f = fallimenti([] {
        auto *s = new Segnaposto;
        s->show();
        s->hide();
        s->deleteLater();
    });
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f.at(0).contains(QStringLiteral("stand-in"))) << f.at(0).toStdString();

    QWidget finestra;
    auto *etichetta = new QLabel(&finestra);
    f = fallimenti([&] {
        etichetta->setText(QStringLiteral("Velmora"));
        finestra.show();
    });
    EXPECT_TRUE(f.isEmpty()) << f.join(u'\n').toStdString();
    f = fallimenti([&] { etichetta->setText(inglese); });
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f.at(0).contains(QStringLiteral("English table"))) << f.at(0).toStdString();
    finestra.hide();
}

INSTANTIATE_TEST_SUITE_P(Lingue, Controlli, ::testing::Values(Lingua{Italiano, false}), nomeLingua);
