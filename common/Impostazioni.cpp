// The program-wide part of the settings loader.
#include "common/Impostazioni.h"

#include "common/Date.h"
#include "common/Errori.h"
#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/Lingua.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/VbNumbers.h"
#include "platform/db/Dao.h"
#include "platform/registry/Registry.h"

#include <exception>

namespace Generiche
{

namespace
{

const QString kOpzioni = QStringLiteral("Opzioni");
const QString kDatabase = QStringLiteral("Database");
const QString kEstensioni = QStringLiteral("Estensioni");

QString setting(const QString &section, const QString &key, const QString &defaultValue)
{
    return registry::getSetting(section, key, defaultValue);
}

// A flag stored as "SI"/"NO": only the exact text "NO" is false.
bool flagNotNo(const QString &key, const QString &defaultValue)
{
    return setting(kOpzioni, key, defaultValue) != QLatin1String("NO");
}

// A mode stored as "1", "2" or "3": its numeric value written again as text.
QString modeText(const QString &key)
{
    const double v = vb::Val(setting(kOpzioni, key, QStringLiteral("1")));
    return QString::number(v, 'g', 15);
}

// A thumbnail measure in pixels: the stored number rounded, or the default when it is no byte.
std::uint8_t pixels(const QString &key, std::uint8_t defaultValue)
{
    try {
        return vb::CByte(vb::Val(setting(kOpzioni, key, QString::number(defaultValue))));
    } catch (const vb::Overflow &) {
        return defaultValue;
    }
}

// Runs one step of the loader's guarded part: a failing step is skipped.
template <class F> void guarded(F &&step)
{
    try {
        step();
    } catch (const std::exception &e) {
        Errori::Registra(e, QStringLiteral("a step of the settings loader, skipped"));
    }
}

// The fourteen result fields: caption, SELECT expression, grid column, ORDER BY expression, join
// and width. See MainDbOpzioni.h for how readers put them together.
void buildResultFields()
{
    using namespace MainDb;
    const int captionIds[NumeroCampi + 1] = {0,   199, 569, 647, 183, 593, 649, 224,
                                             228, 210, 645, 648, 244, 0,   773};
    for (int i = 1; i <= NumeroCampi; ++i)
        CampiTitolo[i] = i == 13 ? QStringLiteral("Hits") : MainApi::Testo(captionIds[i]);
    CampiTitolo[15].clear();

    const QString protocol = QStringLiteral(
        "(SELECT printf('%04d', Protocolli.Anno) || '-' || "
        "printf('%011d', Protocolli.Protocollo) || '/' || ifnull(Protocolli.Serie, '') "
        "FROM Protocolli WHERE Protocolli.coddocumento = Tdocumenti.coddocumento)");
    CampiSelect = {
        QString(),
        QStringLiteral("Tnomi.descrizione AS [descartella]"),
        QStringLiteral("TSottoCartella.Descrizione AS [DesScartella] "),
        QStringLiteral("Ttipodoc.shdescrizione AS [desdocum]"),
        QStringLiteral("Tautori.descrizione AS [desautore]"),
        QStringLiteral("titolo AS [Mtitolo] "),
        EspressioneDataSql(QStringLiteral("DtDocumento"), QStringLiteral("AS [Mdtdocumento]")),
        EspressioneDataSql(QStringLiteral("DtCreazione"), QStringLiteral("AS [Mdtcreazione]")),
        EspressioneDataSql(QStringLiteral("DtUltLettura"), QStringLiteral("AS [Mdtultlettura]")),
        QString(),
        QStringLiteral("substr(dtdocumento,1,4) AS [Manno] "),
        QStringLiteral("pagina AS [Npagine] "),
        QStringLiteral("Tdevice.descrizione AS [Ncdunita] "),
        QStringLiteral(" Hits "),
        protocol + QStringLiteral(" AS [NProtocollo] "),
        QString()};
    CampiDataField = {QString(),
                      QStringLiteral("descartella"),
                      QStringLiteral("DesScartella"),
                      QStringLiteral("desdocum"),
                      QStringLiteral("desautore"),
                      QStringLiteral("Mtitolo"),
                      QStringLiteral("Mdtdocumento"),
                      QStringLiteral("Mdtcreazione"),
                      QStringLiteral("Mdtultlettura"),
                      QStringLiteral("coddocumento"),
                      QStringLiteral("Manno"),
                      QStringLiteral("Npagine"),
                      QStringLiteral("Ncdunita"),
                      QStringLiteral("Hits"),
                      QStringLiteral("NProtocollo"),
                      QString()};
    // Dates sort by their stored yyyymmdd text, the protocol by year, series and number.
    CampiOrdinamento = {
        QString(),
        QStringLiteral("Tnomi.descrizione"),
        QStringLiteral("TSottoCartella.descrizione"),
        QStringLiteral("Ttipodoc.shdescrizione"),
        QStringLiteral("Tautori.descrizione"),
        QStringLiteral("titolo"),
        QStringLiteral("Tdocumenti.dtdocumento"),
        QStringLiteral("Tdocumenti.dtcreazione"),
        QStringLiteral("Tdocumenti.dtultlettura"),
        QStringLiteral("Tdocumenti.coddocumento"),
        QStringLiteral("substr(Tdocumenti.dtdocumento,1,4) "),
        QStringLiteral("pagina"),
        QStringLiteral("Tdevice.descrizione"),
        QStringLiteral("Hits DESC"),
        QStringLiteral("(SELECT printf('%04d', Protocolli.Anno) || "
                       "substr(ifnull(Protocolli.Serie, '') || ' ', 1, 1) || "
                       "printf('%011d', Protocolli.Protocollo) "
                       "FROM Protocolli WHERE Protocolli.coddocumento = Tdocumenti.coddocumento)"),
        QString()};
    // Outer joins: a document without subfolder (0), type (0) or unit (-1, a linked copy) stays
    // in the result with an empty column. A folder is keyed by its code and its kind.
    CampiJoin = {QString(),
                 QStringLiteral(" LEFT JOIN Tnomi ON Tdocumenti.cdprop = Tnomi.cdprop "
                                "AND Tdocumenti.tipoprop = Tnomi.tipo "),
                 QStringLiteral(" LEFT JOIN TSottoCartella ON Tdocumenti.sottocartella = "
                                "TSottoCartella.scartella "),
                 QStringLiteral(" LEFT JOIN Ttipodoc ON Tdocumenti.tipodocumento = "
                                "Ttipodoc.tipodocumento "),
                 QStringLiteral(" LEFT JOIN TAutori ON Tdocumenti.cdautore = TAutori.cdautore "),
                 QString(),
                 QString(),
                 QString(),
                 QString(),
                 QString(),
                 QString(),
                 QString(),
                 QStringLiteral(" LEFT JOIN Tdevice ON Tdocumenti.cdunita = Tdevice.cdunita "),
                 QString(),
                 QString(),
                 QString()};
    CampiLarghezza = {0,    3000, 3000, 1500, 2000, 3500, 1500, 1500,
                      1500, 1500, 600,  600,  3000, 500,  1700, 0};
}

// The 34 word separators of the keyword tokenizer, in their fixed order.
QString wordSeparators()
{
    return QStringLiteral(" |\\!") + QChar(0xA3) + QStringLiteral("$%&()`=?^'[]@#<>;,:.-_*{}\"") +
           QChar(13) + QChar(10) + QChar(9);
}

// The nineteen fixed file types.
void fixedFileTypes()
{
    using MainDb::TestoFisso;
    static const char *const types[MainDb::NumeroEstensioniFisse - 1][2] = {
        {"CALS", "cal"},
        {"GEM Image", "img"},
        {"GIF", "gif"},
        {"IBM IOCA", "ica"},
        {"JPG", "jpg"},
        {"Macintosh PICTURE", "pct"},
        {"MacPaint", "mac"},
        {"Microsoft Paint", "msp"},
        {"Photo CD", "pcd"},
        {"PCX", "pcx"},
        {"PostScript Raster", "eps"},
        {"SUN Raster", "ras"},
        {"TGA", "tga"},
        {"TIF", "tif"},
        {"Windows Metafile", "wmf"},
        {"Windows & OS/2", "bmp"},
        {"Winfax", "fxs"},
        {"WordPerfect", "wpg"},
    };
    MainDb::ElencoEstensioni = QStringList{QString()};
    MainDb::ElencoDescrEstensioni = QStringList{QString()};
    for (const auto &t : types) {
        MainDb::ElencoDescrEstensioni << TestoFisso(QString::fromLatin1(t[0]), 20);
        MainDb::ElencoEstensioni << TestoFisso(QString::fromLatin1(t[1]), 3);
    }
    MainDb::ElencoDescrEstensioni << TestoFisso(MainApi::Testo(706), 20);
    MainDb::ElencoEstensioni << TestoFisso(QStringLiteral("txt"), 3);
}

// The user's file types Ext1, Ext2 ... up to the first missing or blank one.
void userFileTypes()
{
    for (int n = 1;; ++n) {
        const QString text = setting(kEstensioni, QStringLiteral("Ext") + QString::number(n),
                                     QStringLiteral("VUOTO"));
        if (text == QLatin1String("VUOTO") || text.trimmed().isEmpty())
            return;
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        MainDb::ElencoEstensioni << MainDb::TestoFisso(text.left(3), 3);
        MainDb::ElencoDescrEstensioni
            << MainDb::TestoFisso(comma >= 0 ? text.mid(comma + 1) : QString(), 20);
    }
}

} // namespace

void CaricaOpzioni()
{
    // The fixed part: the date format, the language and the program's own tables.
    MainApi2::LeggiFormatoData();

    // A first start speaks the desktop's language; from then on the stored one.
    common::setLanguage(common::storedLanguage());
    guarded([] {
        registry::saveSetting(kOpzioni, QStringLiteral("Lingua"), vb::Str(MainApi::BaseLingua));
    });

    IndicizzaChiavi = false;
    buildResultFields();
    MainDb::SeparatoriRicerca = wordSeparators();

    MainDb::CampiGriglia =
        setting(kOpzioni, QStringLiteral("Griglia"), MainDb::CampiGrigliaPredefiniti);
    if (!MainDb::CampiRisultatoValidi(MainDb::CampiGriglia))
        MainDb::CampiGriglia = MainDb::CampiGrigliaPredefiniti;
    MainDb::CampiAlbero = setting(kOpzioni, QStringLiteral("Tree"), MainDb::CampiAlberoPredefiniti);
    if (!MainDb::CampiRisultatoValidi(MainDb::CampiAlbero))
        MainDb::CampiAlbero = MainDb::CampiAlberoPredefiniti;

    const QString defaultFolder = common::defaultDatabaseFolder();
    MainDb::CartellaDati = setting(kDatabase, QStringLiteral("Master"), defaultFolder);
    MainDb::CartellaAppo = setting(kDatabase, QStringLiteral("Appo"), defaultFolder);

    fixedFileTypes();

    // From here on every step stands on its own.
    guarded(userFileTypes);

    guarded([] { Reindicizza = flagNotNo(QStringLiteral("Reindex"), QStringLiteral("NO")); });
    guarded([] {
        MainDb::ProponiCartella = flagNotNo(QStringLiteral("CartellaDir"), QStringLiteral("SI"));
    });
    guarded([] {
        MainDb::ProponiTitolo = flagNotNo(QStringLiteral("FileTitolo"), QStringLiteral("SI"));
    });
    guarded([] {
        MainDb::ProponiTipoDocumento = flagNotNo(QStringLiteral("EsteDoc"), QStringLiteral("NO"));
    });
    guarded([] {
        MainDb::UndoImmagine = flagNotNo(QStringLiteral("UndoImmagine"), QStringLiteral("SI"));
    });
    guarded([] { MainDb::ModoCrittografia = modeText(QStringLiteral("Crittografa")); });
    guarded([] { MainDb::ModoCompressione = modeText(QStringLiteral("Compatta")); });
    guarded(
        [] { MainDb::UsaWordPad = flagNotNo(QStringLiteral("PraxoLanch"), QStringLiteral("NO")); });
    guarded([] {
        MainDb::MostraListaDoc = flagNotNo(QStringLiteral("ListaDoc"), QStringLiteral("NO"));
    });
    guarded(
        [] { MainDb::MantieniDati = flagNotNo(QStringLiteral("Mantieni"), QStringLiteral("NO")); });
    guarded([] {
        AutoThumb = setting(kOpzioni, QStringLiteral("AutoThumb"), QStringLiteral("SI")) ==
                    QLatin1String("SI");
    });
    guarded([] { ThOffset = pixels(QStringLiteral("ThOffset"), 10); });
    guarded([] { DimThumb = pixels(QStringLiteral("DimThumb"), 100); });

    // The full-text engine runs inside the program: there is no server program to start.

    guarded(
        [] { registry::saveSetting(kOpzioni, QStringLiteral("Perc."), common::programFolder()); });
    guarded(
        [] { registry::saveSetting(kOpzioni, QStringLiteral("Rel."), QStringLiteral("2-32")); });
    guarded([] {
        registry::saveSetting(kOpzioni, QStringLiteral("Vers."), QString::number(VELMORA_REVISION));
    });
    // How long a change waits for another program's lock on the archive before the lock
    // question (milliseconds, Opzioni\AttesaBlocco): long enough for another workstation's
    // commit over several files, short enough that the question does not seem to hang.
    guarded([] {
        const double ms = vb::Val(setting(kOpzioni, QStringLiteral("AttesaBlocco"),
                                          QString::number(db::DBEngine::kDefaultBusyTimeout)));
        db::DBEngine::setBusyTimeout(ms >= 0 && ms <= 600000 ? int(ms)
                                                             : db::DBEngine::kDefaultBusyTimeout);
    });
    AttesaAutomazione = 15000;
    ModoRisultati = 2;
}

} // namespace Generiche
