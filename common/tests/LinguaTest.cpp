// The language a first start takes from the desktop, and the stored one that wins over it.
#include "common/Lingua.h"
#include "common/MainApi.h"
#include "platform/db/Error.h"
#include "platform/db/Servers.h"
#include "platform/registry/Registry.h"
#include "platform/ui/QtLanguage.h"

#include <gtest/gtest.h>

namespace
{

// The locale variables as a desktop session sets them; nullptr: unset. The test support starts
// the next test on its English desktop again.
void desktop(const char *lcAll, const char *lcMessages, const char *lang)
{
    const std::pair<const char *, const char *> variables[] = {
        {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
    for (const auto &[name, value] : variables) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
}

} // namespace

TEST(Lingua, AFirstStartTakesTheDesktopsLanguage)
{
    const struct {
        const char *lcAll, *lcMessages, *lang;
        int offset;
    } cases[] = {
        {nullptr, nullptr, "it_IT.UTF-8", 0},
        {nullptr, nullptr, "it_CH", 0},
        {nullptr, nullptr, "it", 0},
        {nullptr, nullptr, "it_IT@euro", 0},
        {nullptr, nullptr, "en_US.UTF-8", 5000},
        {nullptr, nullptr, "de_DE.UTF-8", 5000},
        {nullptr, nullptr, "C.UTF-8", 5000},
        {nullptr, nullptr, nullptr, 5000},
        // LC_ALL wins over the others, the messages' category over LANG; an empty one counts as
        // unset.
        {"it_IT.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", 0},
        {"C", nullptr, "it_IT.UTF-8", 5000},
        {nullptr, "it_IT.UTF-8", "en_US.UTF-8", 0},
        {nullptr, "en_US.UTF-8", "it_IT.UTF-8", 5000},
        {"", "", "it_IT.UTF-8", 0},
    };
    for (const auto &c : cases) {
        desktop(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(common::desktopLanguage(), c.offset)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
        EXPECT_EQ(common::storedLanguage(), c.offset) << "nothing stored";
    }
}

TEST(Lingua, AStoredLanguageWinsOverTheDesktopsAndQtFollowsIt)
{
    desktop(nullptr, nullptr, "it_IT.UTF-8");
    ASSERT_TRUE(registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                                      QStringLiteral(" 5000")));
    EXPECT_EQ(common::storedLanguage(), 5000);
    desktop(nullptr, nullptr, "en_US.UTF-8");
    ASSERT_TRUE(registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                                      QStringLiteral(" 0")));
    EXPECT_EQ(common::storedLanguage(), 0);

    common::setLanguage(0);
    EXPECT_EQ(MainApi::BaseLingua, 0);
    EXPECT_EQ(ui::qtLanguage(), QStringLiteral("it"));
    // The offsets without texts of their own show the English ones, and so does Qt.
    for (int offset : {5000, 10000, 15000, 20000}) {
        common::setLanguage(offset);
        EXPECT_EQ(MainApi::BaseLingua, offset);
        EXPECT_EQ(ui::qtLanguage(), QStringLiteral("en")) << offset;
    }
}

TEST(Lingua, TheRefusalOfAWeakPasswordRequestRecommendsTheServersRootCertificate)
{
    // SCRAM alone does not prove the server: the text does not stop at it, it names the setting
    // that does, in the program's languages; the layer's own text names the certificate.
    const QString server = QStringLiteral("archivio.ufficio:5432/velmora_off");
    const struct {
        int offset; // -1: the layer's own text, before the program sets its language
        QStringList named;
    } cases[] = {
        {-1,
         {QStringLiteral("SCRAM"), QStringLiteral("root certificate"),
          QStringLiteral("verify-full"), server}},
        {0,
         {QStringLiteral("SCRAM"), QStringLiteral("Certificato="), QStringLiteral("[Server]"),
          QStringLiteral("verify-full"), server}},
        {5000,
         {QStringLiteral("SCRAM"), QStringLiteral("Certificato="), QStringLiteral("[Server]"),
          QStringLiteral("verify-full"), server}},
    };
    for (const auto &c : cases) {
        if (c.offset >= 0)
            common::setLanguage(c.offset);
        const QString text = db::errorText(db::err::InsecureLogin, server);
        for (const QString &named : c.named)
            EXPECT_TRUE(text.contains(named)) << c.offset << ": " << text.toStdString();
    }
}
