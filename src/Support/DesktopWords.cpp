/*
 * Rewrites interface texts by exact phrase replacement, using one constant list of phrase pairs
 * per language and one list shared by all. On first use the lists are converted to QString pairs
 * and kept in an array indexed by language; later calls just read it. A text then passes through
 * its language's pairs in order, followed by the shared marker pair. A phrase must match the
 * language table character for character, so an edit to a table text needs the same edit here, or
 * the old wording is shown.
 */
#include "Support/DesktopWords.h"

#include <QList>
#include <QPair>

#include <array>
#include <span>

namespace {

// Both strings must end in a NUL, because they are converted without a length; the u"" literals
// do.
struct Word {
    const char16_t* table; // as the language's table writes it
    const char16_t* drawn; // as this desktop says it
};

// Each phrase as it stands in the tables, long enough to mean one thing only. Chinese and Japanese set a space
// only beside a Latin word: one that stood beside "Mac" goes with it.
// clang-format off
constexpr Word en[] = {
    {u"across Macs.", u"across your computers."},
    {u"across your Macs.", u"across your computers."},
    {u"Everything you copy stays on this Mac. Tovanelle sends nothing anywhere.", u"Everything you copy stays on this computer. Tovanelle never sends it anywhere."},
    {u"Everything stays on this Mac. Nothing is ever uploaded.", u"What you copy stays on this computer and is never uploaded."},
    {u"never leaves this Mac.", u"never leaves this computer."},
    {u"Open System Settings", u"Open the help page for this desktop"},
};
// The spaces around "Mac" belong to the phrase: "複数の Mac で" becomes "複数のコンピューターで" with no gap left
// behind.
constexpr Word ja[] = {
    {u"複数の Mac で", u"複数のコンピューターで"},
    {u"お使いの Mac 間で", u"お使いのコンピューター間で"},
    {u"すべてこの Mac に残ります。Tovanelle はどこにも何も送信しません。", u"すべてこのコンピューターに残り、Tovanelle がどこかへ送信することはありません。"},
    {u"すべてこの Mac に保存され、アップロードされることは一切ありません。", u"コピーしたものはこのコンピューターに保存され、アップロードされることは一切ありません。"},
    {u"この Mac の外に", u"このコンピューターの外に"},
    {u"「システム設定」を開く", u"このデスクトップのヘルプページを開く"},
};
// The particles 에서, 에만 and 에 keep their form after either noun, so they carry over unchanged.
constexpr Word ko[] = {
    {u"여러 Mac에서", u"여러 컴퓨터에서"},
    {u"사용 중인 Mac 간에", u"사용 중인 컴퓨터 간에"},
    {u"이 Mac에만 남습니다. Tovanelle는 아무것도 외부로 보내지 않습니다.", u"이 컴퓨터에만 남으며, Tovanelle는 이를 외부로 보내지 않습니다."},
    {u"모든 것은 이 Mac에 남으며, 어떤 것도 업로드되지 않습니다.", u"복사한 내용은 이 컴퓨터에 남으며 업로드되지 않습니다."},
    {u"이 Mac 밖으로", u"이 컴퓨터 밖으로"},
    {u"시스템 설정 열기", u"이 데스크톱의 도움말 페이지 열기"},
};
// The first phrase ends in a space on purpose: "多台 Mac 上" becomes "多台电脑上". Trimming that space
// from the literal would leave a gap in the drawn text.
constexpr Word zhHans[] = {
    {u"多台 Mac ", u"多台电脑"},
    {u"都保留在这台 Mac 上。Tovanelle 不会向任何地方发送任何内容。", u"都保留在这台电脑上，Tovanelle 不会将其发送到任何地方。"},
    {u"一切都保留在这台 Mac 上，绝不会上传任何内容。", u"你复制的内容都保留在这台电脑上，绝不会被上传。"},
    {u"离开这台 Mac", u"离开这台电脑"},
    {u"打开“系统设置”", u"打开此桌面的帮助页面"},
};
// Not a character conversion of the simplified list: the quotation marks (「」) and some words (拷貝,
// 說明) differ, so the two lists are maintained separately.
constexpr Word zhHant[] = {
    {u"多台 Mac ", u"多台電腦"},
    {u"都保留在這台 Mac 上。Tovanelle 不會將任何內容傳送到任何地方。", u"都保留在這台電腦上，Tovanelle 不會將其傳送到任何地方。"},
    {u"一切都保留在這台 Mac 上，絕不會上傳任何內容。", u"你拷貝的內容都保留在這台電腦上，絕不會被上傳。"},
    {u"離開這台 Mac", u"離開這台電腦"},
    {u"打開「系統設定」", u"打開此桌面的說明頁面"},
};
// Whole phrases keep the grammar right: "auf allen Macs" also gains "deinen", and the plural takes
// the dative ending in "Computern".
constexpr Word de[] = {
    {u"auf allen Macs", u"auf allen deinen Computern"},
    {u"auf deinen Macs", u"auf deinen Computern"},
    {u"bleibt auf diesem Mac. Tovanelle sendet keine Daten nach außen.", u"bleibt auf diesem Computer. Tovanelle sendet es nirgendwohin."},
    {u"Alles bleibt auf diesem Mac. Nichts wird je hochgeladen.", u"Was du kopierst, bleibt auf diesem Computer und wird nie hochgeladen."},
    {u"verlässt diesen Mac nie.", u"verlässt diesen Computer nie."},
    {u"Systemeinstellungen öffnen", u"Hilfeseite für diesen Desktop öffnen"},
};
// The demonstrative changes with the noun, "ce Mac" but "cet ordinateur", so replacing the noun
// alone would be wrong. The apostrophes are the typographic ’ and must match the table's.
constexpr Word fr[] = {
    {u"entre vos Mac.", u"entre vos ordinateurs."},
    {u"reste sur ce Mac. Tovanelle n’envoie rien nulle part.", u"reste sur cet ordinateur. Tovanelle ne l’envoie nulle part."},
    {u"Tout reste sur ce Mac. Rien n’est jamais envoyé en ligne.", u"Ce que vous copiez reste sur cet ordinateur et n’est jamais envoyé en ligne."},
    {u"ne quitte jamais ce Mac.", u"ne quitte jamais cet ordinateur."},
    {u"Ouvrir Réglages Système", u"Ouvrir la page d’aide de ce bureau"},
};
// "Mac" is the same in singular and plural, while "ordenador" is not: "tus Mac" needs "tus
// ordenadores" and "este Mac" needs "este ordenador".
constexpr Word es[] = {
    {u"entre tus Mac.", u"entre tus ordenadores."},
    {u"se queda en este Mac. Tovanelle no envía nada a ningún sitio.", u"se queda en este ordenador. Tovanelle no lo envía a ningún sitio."},
    {u"Todo se queda en este Mac. Nunca se sube nada.", u"Lo que copias se queda en este ordenador y nunca se sube."},
    {u"nunca sale de este Mac.", u"nunca sale de este ordenador."},
    {u"Abrir Ajustes del Sistema", u"Abrir la página de ayuda de este escritorio"},
};
// The first phrase includes its full stop, so it matches only where the sentence ends there.
constexpr Word ptBR[] = {
    {u"entre seus Macs.", u"entre seus computadores."},
    {u"fica neste Mac. O Tovanelle não envia nada para lugar nenhum.", u"fica neste computador. O Tovanelle não envia isso para lugar nenhum."},
    {u"Tudo fica neste Mac. Nada é enviado para a internet.", u"O que você copia fica neste computador e nunca é enviado para a internet."},
    {u"nunca sai deste Mac.", u"nunca sai deste computador."},
    {u"Abrir os Ajustes do Sistema", u"Abrir a página de ajuda desta área de trabalho"},
};
// "Mac" does not decline but "компьютер" does: "на этом Mac" becomes "на этом компьютере", while
// "этот Mac" becomes "этот компьютер".
constexpr Word ru[] = {
    {u"между компьютерами Mac", u"между вашими компьютерами"},
    {u"на всех ваших Mac.", u"на всех ваших компьютерах."},
    {u"остаётся на этом Mac. Tovanelle ничего никуда не отправляет.", u"остаётся на этом компьютере. Tovanelle никуда это не отправляет."},
    {u"Всё остаётся на этом Mac. Ничего никуда не загружается.", u"То, что вы копируете, остаётся на этом компьютере и никуда не загружается."},
    {u"никогда не покидает этот Mac.", u"никогда не покидает этот компьютер."},
    {u"Открыть Системные настройки", u"Открыть страницу справки для этого рабочего стола"},
};
// In the second phrase the object changes along with the noun: "nulla" (nothing) becomes "lo"
// (it), which narrows the promise to the copied content.
constexpr Word it[] = {
    {u"tra i tuoi Mac.", u"tra i tuoi computer."},
    {u"resta su questo Mac. Tovanelle non invia nulla da nessuna parte.", u"resta su questo computer. Tovanelle non lo invia da nessuna parte."},
    {u"Tutto resta su questo Mac. Nulla viene mai caricato online.", u"Ciò che copi resta su questo computer e non viene mai caricato online."},
    {u"non lascia mai questo Mac.", u"non lascia mai questo computer."},
    {u"Apri Impostazioni di Sistema", u"Apri la pagina di aiuto per questo desktop"},
};
// The two privacy phrases span two sentences each, so the second sentence is reworded together
// with the first and not left with its broader claim.
constexpr Word nl[] = {
    {u"op al je Macs", u"op al je computers"},
    {u"blijft op deze Mac. Tovanelle verstuurt nergens iets heen.", u"blijft op deze computer. Tovanelle verstuurt het nergens heen."},
    {u"Alles blijft op deze Mac. Er wordt nooit iets geüpload.", u"Wat je kopieert, blijft op deze computer en wordt nooit geüpload."},
    {u"verlaat deze Mac nooit.", u"verlaat deze computer nooit."},
    {u"Open Systeeminstellingen", u"Open de helppagina voor deze desktop"},
};
// "Mac" is inflected here, as Macami, Macach, Macu and Maca, and each form needs its own case of
// "komputer", which a single word pair could not supply.
constexpr Word pl[] = {
    {u"między swoimi Macami", u"między swoimi komputerami"},
    {u"na wszystkich swoich Macach", u"na wszystkich swoich komputerach"},
    {u"zostaje na tym Macu. Tovanelle niczego nigdzie nie wysyła.", u"zostaje na tym komputerze. Tovanelle nigdzie tego nie wysyła."},
    {u"Wszystko zostaje na tym Macu. Nic nigdy nie jest wysyłane.", u"To, co kopiujesz, zostaje na tym komputerze i nigdy nie jest wysyłane."},
    {u"nigdy nie opuszcza tego Maca.", u"nigdy nie opuszcza tego komputera."},
    {u"Otwórz Ustawienia systemowe", u"Otwórz stronę pomocy dla tego pulpitu"},
};
// Suffixes follow a typographic apostrophe after "Mac" but join "bilgisayar" directly with other
// vowels: "Mac’te" becomes "bilgisayarda" and "Mac’ten" becomes "bilgisayardan".
constexpr Word tr[] = {
    {u"Mac’leriniz arasında", u"bilgisayarlarınız arasında"},
    {u"tüm Mac’lerinizde", u"tüm bilgisayarlarınızda"},
    {u"bu Mac’te kalır. Tovanelle hiçbir yere hiçbir şey göndermez.", u"bu bilgisayarda kalır. Tovanelle bunları hiçbir yere göndermez."},
    {u"Her şey bu Mac’te kalır. Hiçbir şey asla yüklenmez.", u"Kopyaladıklarınız bu bilgisayarda kalır ve asla yüklenmez."},
    {u"bu Mac’ten asla çıkmaz.", u"bu bilgisayardan asla çıkmaz."},
    {u"Sistem Ayarları’nı açın", u"Bu masaüstünün yardım sayfasını açın"},
};
// The pasteboard markers go by the same name in every language; here password managers mark their
// secrets with KDE's hint (the other desktop's markers count too, under their own names).
constexpr Word everyLanguage[] = {
    {u"org.nspasteboard", u"x-kde-passwordManagerHint"},
};
// clang-format on

std::span<const Word> words(AppLanguage language)
{
    // There is no default case, so compilers that check enum switches can report a language added
    // without a list. The empty span at the end is reached only by a value outside the
    // enumerators.
    switch (language) {
    case AppLanguage::en:
        return en;
    case AppLanguage::ja:
        return ja;
    case AppLanguage::ko:
        return ko;
    case AppLanguage::zhHans:
        return zhHans;
    case AppLanguage::zhHant:
        return zhHant;
    case AppLanguage::de:
        return de;
    case AppLanguage::fr:
        return fr;
    case AppLanguage::es:
        return es;
    case AppLanguage::ptBR:
        return ptBR;
    case AppLanguage::ru:
        return ru;
    case AppLanguage::it:
        return it;
    case AppLanguage::nl:
        return nl;
    case AppLanguage::pl:
        return pl;
    case AppLanguage::tr:
        return tr;
    }
    return {};
}

using Replacements = QList<QPair<QString, QString>>;

// Made once for all languages, on the first text drawn.
const Replacements& replacements(AppLanguage language)
{
    // Initialisation of a local static runs once even when several threads arrive together, and
    // the lists are const afterwards. The size must cover the highest enumerator, since its value
    // is the index: en is slot 0 and tr is slot 13.
    static const std::array<Replacements, 14> all = [] {
        std::array<Replacements, 14> made;
        for (const AppLanguage each : AppLanguages::allCases()) {
            Replacements& list = made[size_t(each)];
            // The language's own phrases come first and the marker last. For English that makes 6
            // + 1 = 7 pairs.
            for (const std::span<const Word> part : {words(each), std::span<const Word>(everyLanguage)})
                for (const Word& word : part)
                    list.append({QString::fromUtf16(word.table), QString::fromUtf16(word.drawn)});
        }
        return made;
    }();
    return all[size_t(language)];
}

} // namespace

// Matching is case-sensitive and replaces each occurrence: "Sync across Macs." becomes "Sync
// across your computers." The language must be the one the text is written in, otherwise its
// phrases are not found and only the marker can change.
QString DesktopWords::native(const QString& text, AppLanguage language)
{
    QString out = text;
    // Each pair works on the result of the pairs before it, so a new drawn text must not contain a
    // phrase that a later pair looks for, or it would be rewritten again.
    for (const auto& [table, drawn] : replacements(language))
        if (out.contains(table))
            out.replace(table, drawn);
    return out;
}
