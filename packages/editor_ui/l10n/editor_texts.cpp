/*
 * Holds the editor's English and Russian texts in two compile-time tables, one for plain texts and
 * one for texts worded by a count, and hands both out as read-only spans. The rows are constants,
 * so they share no changing state and need no set-up call. While the file compiles, a check walks
 * both tables and stops the build at a row with a missing form. The "{...}" names stay in the
 * strings as they are here; nothing in this code fills them in or chooses a plural form, so that
 * work belongs to whoever reads the spans.
 */
#include "editor_ui/l10n/editor_texts.h"

#include <array>

namespace quorl::editor_texts {

namespace {

// Values are inserted unchanged where "{...}" names them.
constexpr std::array kTextRows{
    // Design system panel: the brightness switch, section titles and footer.
    TextRow{u"designSystemLight", u"Light", u"Светлая"},
    TextRow{u"designSystemDark", u"Dark", u"Тёмная"},
    TextRow{u"designSystemColors", u"Colors", u"Цвета"},
    TextRow{u"designSystemTypography", u"Typography", u"Типографика"},
    TextRow{u"designSystemSpacing", u"Spacing", u"Отступы"},
    TextRow{u"designSystemRadii", u"Radii", u"Радиусы"},
    TextRow{u"designSystemShadows", u"Shadows", u"Тени"},
    TextRow{u"designSystemFooter",
            u"The editor's design tokens — the single source of truth for the interface. Project "
            u"Brand Kits arrive later.",
            u"Дизайн-токены редактора — единый источник истины для интерфейса. Brand Kit'ы "
            u"проекта появятся позже."},
    // Code editor: status row, view bar, binary notice, welcome page.
    TextRow{u"statusLine", u"Ln ", u"Стр "},
    TextRow{u"statusColumn", u", Col ", u", Стб "},
    TextRow{u"statusVersion", u"Version {version} ({build})", u"Версия {version} ({build})"},
    TextRow{u"viewSource", u"Source", u"Исходник"},
    TextRow{u"viewSubtitles", u"Subtitles", u"Субтитры"},
    TextRow{u"viewPreview", u"Preview", u"Просмотр"},
    TextRow{u"binaryFileNotice", u"Not a text file — there is nothing to show it with",
            u"Файл не текстовый — показать его нечем"},
    TextRow{u"mediaNoPlayer", u"No player in this build — the file cannot be played here",
            u"В этой сборке нет проигрывателя — файл здесь не проиграть"},
    TextRow{u"welcomeTitle", u"No file is open", u"Нет открытых файлов"},
    TextRow{u"welcomeHint", u"Open a file from the project to edit it here",
            u"Откройте файл проекта, чтобы править его здесь"},
    TextRow{u"editWelcomeHint", u"Every tab is closed; start \"quorl edit FILE\" to edit a file",
            u"Все вкладки закрыты; чтобы править файл, запустите \"quorl edit ФАЙЛ\""},
    TextRow{u"newProjectUnavailable", u"A new project cannot be made from this window yet",
            u"В этом окне новый проект пока не создать"},
    TextRow{u"fileTooLargeNotice", u"Larger than {size} MiB — not opened, so nothing in it changes",
            u"Больше {size} МиБ — файл не открыт и не изменится"},
    TextRow{u"fileUnreadableNotice", u"The file cannot be read: {error}",
            u"Файл не читается: {error}"},
    // Tabs and their menu.
    TextRow{u"tabClose", u"Close", u"Закрыть"},
    TextRow{u"tabCloseOthers", u"Close Others", u"Закрыть другие"},
    TextRow{u"tabCloseAll", u"Close All", u"Закрыть все"},
    TextRow{u"tabCloseLeft", u"Close to the Left", u"Закрыть слева"},
    TextRow{u"tabCloseRight", u"Close to the Right", u"Закрыть справа"},
    TextRow{u"tabCloseSaved", u"Close Saved", u"Закрыть сохранённые"},
    TextRow{u"tabCopyPath", u"Copy Path", u"Копировать путь"},
    TextRow{u"tabReveal", u"Show in file manager", u"Показать в файловом менеджере"},
    // The project search panel.
    TextRow{u"searchPanelTitle", u"SEARCH", u"ПОИСК"},
    TextRow{u"searchPanelHint", u"Search across files", u"Поиск по файлам"},
    TextRow{u"searchPanelSearching", u"Searching…", u"Поиск…"},
    TextRow{u"searchPanelInvalidRegex", u"Invalid regex", u"Ошибка regex"},
    // The file outline.
    TextRow{u"outlineTitle", u"STRUCTURE", u"СТРУКТУРА"},
    TextRow{u"outlineNoData", u"No data", u"Нет данных"},
    TextRow{u"outlineEmpty", u"Empty file", u"Пустой файл"},
    // The colour picker.
    TextRow{u"colorPickerCancel", u"Cancel", u"Отмена"},
    TextRow{u"colorPickerOk", u"OK", u"OK"},
    // Dialogs.
    TextRow{u"externalChangeTitle", u"File changed externally", u"Файл изменён извне"},
    TextRow{u"externalChangeBody",
            u"\"{name}\" was modified by another program.\nReload? Unsaved changes will be lost.",
            u"\"{name}\" был изменён другой программой.\nПерезагрузить? Несохранённые изменения "
            u"будут потеряны."},
    TextRow{u"externalChangeKeep", u"Keep my version", u"Оставить мою версию"},
    TextRow{u"externalChangeReload", u"Reload", u"Перезагрузить"},
    TextRow{u"fileLostTitle", u"File deleted", u"Файл удалён"},
    TextRow{u"fileLostBody",
            u"\"{name}\" was deleted or moved by another program.\nIts text stays open here and "
            u"is written back at the next save.",
            u"\"{name}\" удалён или перемещён другой программой.\nЕго текст остаётся открытым и "
            u"будет записан снова при следующем сохранении."},
    TextRow{u"fileUnreadableTitle", u"File cannot be read", u"Файл не читается"},
    TextRow{u"fileUnreadableBody",
            u"\"{name}\" can no longer be read:\n{error}\nIts text stays open here.",
            u"\"{name}\" больше не читается:\n{error}\nЕго текст остаётся открытым."},
    TextRow{u"fileLostClose", u"Close tab", u"Закрыть вкладку"},
    TextRow{u"fileLostKeep", u"Keep text", u"Оставить текст"},
    TextRow{u"saveFailedTitle", u"File save failed", u"Не удалось сохранить файл"},
    TextRow{u"saveFailedBody", u"Autosave of \"{name}\" failed:\n{error}",
            u"Автосохранение \"{name}\" завершилось с ошибкой:\n{error}"},
    TextRow{u"saveFailedDiscard", u"Discard changes", u"Закрыть без сохранения"},
    TextRow{u"saveFailedCancel", u"Cancel", u"Отмена"},
    TextRow{u"saveFailedRetry", u"Retry", u"Повторить"},
    // Find and replace, go to line.
    TextRow{u"searchHint", u"Search", u"Поиск"},
    TextRow{u"replaceHint", u"Replace", u"Заменить"},
    TextRow{u"searchMatchCase", u"Match case", u"Учитывать регистр"},
    TextRow{u"searchRegex", u"Use regular expression", u"Регулярное выражение"},
    TextRow{u"searchRegexError", u"Regex error", u"Ошибка regex"},
    TextRow{u"searchCounter", u"{current} of {count}", u"{current} из {count}"},
    TextRow{u"searchNoMatches", u"No matches", u"Нет совпадений"},
    TextRow{u"searchReplaceOne", u"Replace", u"Заменить"},
    TextRow{u"searchReplaceAll", u"Replace all", u"Заменить все"},
    TextRow{u"goToLineLabel", u"Go to line:", u"Перейти к строке:"},
    TextRow{u"goToLineOf", u"of {count}", u"из {count}"},
    // The problems panel and its ignore dialog.
    TextRow{u"problemsTitle", u"Problems", u"Проблемы"},
    TextRow{u"problemsAll", u"All", u"Все"},
    TextRow{u"problemsNothingMatches", u"Nothing matches this filter",
            u"Под фильтр ничего не подходит"},
    TextRow{u"problemsNone", u"No problems found", u"Проблем не найдено"},
    TextRow{u"problemsFix", u"Fix", u"Починить"},
    TextRow{u"problemsData", u"Data", u"Данные"},
    TextRow{u"problemsIgnore", u"Ignore", u"Игнорировать"},
    TextRow{u"ignoreReasonTitle", u"Why ignore this?", u"Почему игнорируем?"},
    TextRow{u"ignoreReasonHint", u"e.g. brand accent, contrast agreed with design",
            u"Например: фирменный акцент, контраст согласован"},
    TextRow{u"ignoreReasonCancel", u"Cancel", u"Отмена"},
    TextRow{u"ignoreReasonNone", u"No reason", u"Без причины"},
    TextRow{u"ignoreReasonIgnore", u"Ignore", u"Игнорировать"},
    // The subtitles view.
    TextRow{u"subtitlesSave", u"Save", u"Сохранить"},
    TextRow{u"subtitlesSaveFailed", u"Could not save the file", u"Не удалось сохранить файл"},
    // Texts with values of other views.
    TextRow{u"diagnosticsFixAll", u"Fix all ({count})", u"Починить все ({count})"},
    TextRow{u"prePublishDomainsWithoutSiteDetail",
            u"{domains} would not be served. A custom domain belongs to a configuration with "
            u"kind: website.",
            u"{domains} обслуживаться не будут. Кастомный домен принадлежит конфигурации с kind: "
            u"website."},
    TextRow{u"prePublishDomainsOverCapTitle",
            u"Only the first {cap} of your {total} domains will be served",
            u"Из {total} доменов будут обслуживаться только первые {cap}"},
    TextRow{u"prePublishDomainsOverCapDetail",
            u"These are ignored: {ignored}. Remove them, or the site will answer on some of its "
            u"names and not others.",
            u"Не попадут: {ignored}. Уберите их, иначе сайт будет отвечать на часть своих имён и "
            u"молчать на остальных."},
    TextRow{u"prePublishRuntimeRiseDetail",
            u"The project now needs app version {version}, because of {reason}. Until users "
            u"update through the store, this revision will not reach them.",
            u"Проекту теперь нужна версия приложения {version} — из-за {reason}. Пока "
            u"пользователи не обновятся через стор, эта ревизия до них не доедет."},
    TextRow{u"chatModelProSublabel", u"Slower, but better on hard edits",
            u"Дольше, но точнее на сложных правках"},
    TextRow{u"chatModelFlashSublabel", u"Quick answer", u"Быстрый ответ"},
    // Agent chat: the phrase of each tool activity ("read: home.quorl").
    TextRow{u"chatActKnowledge", u"docs", u"документация"},
    TextRow{u"chatActAgent", u"agent", u"агент"},
    TextRow{u"chatActTools", u"tools", u"инструменты"},
    TextRow{u"chatActAsk", u"ask", u"вопрос"},
    TextRow{u"chatActPlan", u"plan", u"план"},
    TextRow{u"chatActShot", u"screenshot", u"снимок"},
    TextRow{u"chatActPreview", u"preview", u"превью"},
    TextRow{u"chatActBrowser", u"browser", u"браузер"},
    TextRow{u"chatActImage", u"image", u"картинка"},
    TextRow{u"chatActAssets", u"assets", u"ресурсы"},
    TextRow{u"chatActData", u"data", u"данные"},
    TextRow{u"chatActTheme", u"theme", u"тема"},
    TextRow{u"chatActProject", u"project", u"проект"},
    TextRow{u"chatActCheck", u"check", u"проверка"},
    TextRow{u"chatActSchema", u"schema", u"схема"},
    TextRow{u"chatActState", u"state", u"состояние"},
    TextRow{u"chatActOpen", u"open", u"открыть"},
    TextRow{u"chatActTodo", u"tasks", u"задачи"},
    TextRow{u"chatActWeb", u"web", u"веб"},
    TextRow{u"chatActSkill", u"skill", u"навык"},
    TextRow{u"chatActFormat", u"format", u"формат"},
    TextRow{u"chatActBash", u"run", u"команда"},
    TextRow{u"chatActList", u"list", u"список"},
    TextRow{u"chatActSearch", u"search", u"поиск"},
    TextRow{u"chatActWrite", u"write", u"запись"},
    TextRow{u"chatActEdit", u"edit", u"правка"},
    TextRow{u"chatActRead", u"read", u"чтение"},
    TextRow{u"chatActOther", u"tool", u"инструмент"},
    // The studio's right panel: its tabs, the running app's element tree and its state.
    TextRow{u"rightTabInspector", u"Inspector", u"Инспектор"},
    TextRow{u"rightTabAppState", u"App state", u"Состояние"},
    TextRow{u"rightTabDesignSystem", u"Design system", u"Дизайн-система"},
    TextRow{u"rightTabCode", u"Code", u"Код"},
    TextRow{u"rightInspectorNote", u"Select an element in the preview to see its properties.",
            u"Выберите элемент в предпросмотре, чтобы увидеть его свойства."},
    TextRow{u"rightTreeNote", u"The running app's elements show here.",
            u"Здесь видны элементы запущенного приложения."},
    TextRow{u"rightAppStateNote", u"The running app's variables and saved data show here.",
            u"Здесь видны переменные и сохранённые данные запущенного приложения."},
    TextRow{u"guestTreeTitle", u"Tree", u"Дерево"},
    TextRow{u"guestTreeEmpty", u"(nothing rendered)", u"(ничего не отрисовано)"},
    TextRow{u"guestClearSelection", u"✕ clear", u"✕ сбросить"},
    TextRow{u"guestInspectorTitle", u"Inspector", u"Инспектор"},
    TextRow{u"guestVariables", u"Variables", u"Переменные"},
    TextRow{u"guestNoVariables", u"(no @-variables)", u"(нет @-переменных)"},
    TextRow{u"guestSavedData", u"Saved data", u"Сохранённые данные"},
    TextRow{u"guestRefreshData", u"Refresh", u"Обновить"},
    TextRow{u"guestReadingData", u"Reading…", u"Читаю…"},
    TextRow{u"guestDataNotRead", u"Press refresh to read it", u"Нажмите обновить, чтобы прочитать"},
    TextRow{u"guestDataEmpty", u"Empty — the app has saved nothing",
            u"Пусто — приложение ничего не сохранило"},
    TextRow{u"guestClearCollection", u"Clear the collection", u"Очистить коллекцию"},
    // The studio's file tree; "{name}" is a file's or folder's name, "{files}" a list of names.
    TextRow{u"treeOpenFolder", u"Open folder", u"Открыть папку"},
    TextRow{u"treeNoFolder", u"No folder", u"Нет папки"},
    TextRow{u"treeNoFolderOpen", u"No folder open", u"Папка не открыта"},
    TextRow{u"treeNoFolderOpenHint", u"Open a folder to see its files.",
            u"Откройте папку, чтобы увидеть её файлы."},
    TextRow{u"treeNoFiles", u"No files", u"Нет файлов"},
    TextRow{u"treeNoFilesHint", u"This folder has no files the tree shows.",
            u"В этой папке нет файлов, которые показывает дерево."},
    TextRow{u"treeRename", u"Rename", u"Переименовать"},
    TextRow{u"treeDelete", u"Delete", u"Удалить"},
    TextRow{u"treeCancel", u"Cancel", u"Отмена"},
    TextRow{u"treeDeleteFile", u"Delete “{name}”?", u"Удалить «{name}»?"},
    TextRow{u"treeDeleteFolder", u"Delete the folder “{name}” and everything in it?",
            u"Удалить папку «{name}» со всем содержимым?"},
    TextRow{u"treeUnsavedFileLost", u" Its unsaved changes will be lost.",
            u" Его несохранённые изменения пропадут."},
    TextRow{u"treeUnsavedFilesLost", u" Unsaved changes in {files} will be lost.",
            u" Несохранённые изменения в {files} пропадут."},
    // The studio's header: the open document's save state and the mode switch.
    TextRow{u"studioUnsaved", u"Unsaved changes", u"Есть несохранённые изменения"},
    TextRow{u"studioSaved", u"Saved", u"Сохранено"},
    TextRow{u"studioNotSaved", u"Not saved", u"Не сохранено"},
    TextRow{u"studioDesigner", u"Designer", u"Дизайнер"},
    TextRow{u"studioDeveloper", u"Developer", u"Разработчик"},
};

// The nine columns are positional: key, then zero, one and other in English, then zero, one, few,
// many and other in Russian. English "one" can write the digit out ("1 cursor") because it serves
// just the number 1. Russian "one" has to keep "{n}", since it also serves 21, 31 and so on: "{n}
// курсор" gives "21 курсор". Russian "few" serves 2 to 4 and 22 to 24, "many" serves 0, 5 to 20
// and 25 to 30, and "other" serves fractions. The std::array length is deduced, so a new row needs
// no count to be updated.
constexpr std::array kPluralRows{
    PluralRow{u"statusCursors", nullptr, u"1 cursor", u"{n} cursors", nullptr, u"{n} курсор",
              u"{n} курсора", u"{n} курсоров", u"{n} курсора"},
    // "{f}" is the file phrase of searchResultsFiles.
    PluralRow{u"searchResultsMatchCount", u"No matches", u"1 match in {f}", u"{n} matches in {f}",
              u"Совпадений нет", u"{n} совпадение в {f}", u"{n} совпадения в {f}",
              u"{n} совпадений в {f}", u"{n} совпадения в {f}"},
    PluralRow{u"subtitlesLineCount", u"No lines", u"1 line", u"{n} lines", u"Нет реплик",
              u"{n} реплика", u"{n} реплики", u"{n} реплик", u"{n} реплики"},
    PluralRow{u"searchResultsFiles", nullptr, u"1 file", u"{n} files", nullptr, u"{n} файле",
              u"{n} файлах", u"{n} файлах", u"{n} файла"},
    // Agent chat: finished pictures of an image generation ("One picture" is written out).
    // The running app's element tree and a saved collection's size.
    PluralRow{u"guestTreeCount", nullptr, u"Tree (1)", u"Tree ({n})", nullptr, u"Дерево ({n})",
              u"Дерево ({n})", u"Дерево ({n})", u"Дерево ({n})"},
    PluralRow{u"guestCollectionRecords", nullptr, u"1 record", u"{n} records", nullptr,
              u"{n} запись", u"{n} записи", u"{n} записей", u"{n} записи"},
    PluralRow{u"chatImagesToLookAt", nullptr, u"One picture to look at", u"{n} pictures to look at",
              nullptr, u"{n} картинка на просмотре", u"{n} картинки на просмотре",
              u"{n} картинок на просмотре", u"{n} картинок на просмотре"},
};

// Tells whether a form was really written: a null pointer and an empty string both count as
// missing. It is constexpr because the table check calls it during compilation. Just the first
// character is looked at, so a text that begins with a space, such as the English form of
// treeUnsavedFileLost, counts as written. That leading space matters, because it separates the
// sentence from the question it is appended to.
constexpr bool filled(const char16_t* text)
{
    // The null test has to come first. Reading text[0] through a null pointer is not allowed in a
    // constant expression, so with the order reversed a null zero form, as in statusCursors, would
    // break the compilation itself instead of giving false.
    return text != nullptr && text[0] != u'\0';
}

// A row without one of the languages stops the build.
constexpr bool everyTextRowHasBothLanguages()
{
    // Plain rows have no optional column, so the key and both languages must be present. A row
    // written with two strings instead of three still compiles as an aggregate, with russian set
    // to null, and this loop is what catches it.
    for (const TextRow& row : kTextRows) {
        // Presence is tested, not wording. The colorPickerOk row passes with "OK" in both
        // languages, and a Russian cell that still holds English text passes too. Placeholder
        // names are not compared either, so when "{name}" is renamed in one language, the other
        // column has to be changed by hand along with it.
        if (!filled(row.key) || !filled(row.english) || !filled(row.russian))
            return false;
    }
    // A plural row that leaves out one of its nine values is caught here as well. The values after
    // the gap move one column to the left and the last one, russianOther, becomes null. For
    // example, without the first nullptr of statusCursors, "1 cursor" would land in englishZero
    // and the row would end one value short.
    for (const PluralRow& row : kPluralRows) {
        // Stricter than the struct, which lets a null form fall back to "other": in this table
        // just the two zero forms may be left out. Russian "few" and "many" must be written even
        // where the wording is the same, as in guestTreeCount, whose four Russian forms are all
        // "Дерево ({n})". Whole numbers in Russian never take "other", yet it has to be filled
        // too; chatImagesToLookAt repeats its "many" text there.
        if (!filled(row.key) || !filled(row.englishOne) || !filled(row.englishOther) ||
            !filled(row.russianOne) || !filled(row.russianFew) || !filled(row.russianMany) ||
            !filled(row.russianOther))
            return false;
        // A special text for zero must exist in both languages or in neither, so that a count of 0
        // is worded the same way whichever language is chosen. searchResultsMatchCount has both,
        // "No matches" and "Совпадений нет". statusCursors has neither, so 0 goes through the
        // ordinary rules, which pick "other" in English and "many" in Russian: "0 cursors" and "0
        // курсоров". Adding englishZero alone to such a row makes the two sides differ and stops
        // the build.
        if (filled(row.englishZero) != filled(row.russianZero))
            return false;
    }
    // Reached once no row has failed. An empty table would also get here, since neither loop would
    // have anything to reject.
    return true;
}
// Runs the check in the compiler, so it costs nothing at run time and a program with an incomplete
// row cannot be built. The message is the same for a plain row, a plural row and a zero form
// present in one language alone, and it does not name the row; look first at the rows just edited.
// Repeated keys are not part of this check: the unit test EveryRowKeyIsUnique looks for them among
// the plain rows. The assertion must stay below both tables, because it needs their complete
// values.
static_assert(everyTextRowHasBothLanguages(), "an editor text lacks its English or Russian form");

} // namespace

// Gives the plain rows in the order they are written above. The table and the string literals it
// points to live as long as the program, so callers may keep the span or any pointer from it and
// must not free anything. The rows are built by the compiler, so they can be read even while other
// files are still initialising their globals. Look a key up by its characters, not by its address,
// because equal literals in different files need not share one.
std::span<const TextRow> textRows()
{
    // The array turns into a span here and its length becomes a run-time value. The header
    // therefore never mentions the number of rows, and adding one does not change the function's
    // type.
    return kTextRows;
}

// Gives the counted texts, with the same lifetime and ownership as textRows(). They are kept apart
// because a reader must first choose a form by the count. Test englishZero and russianZero for
// null before use; the build check guarantees the remaining forms. Some rows build on others:
// searchResultsMatchCount needs the finished searchResultsFiles phrase for "{f}", so the file
// count is worded first. For 3 matches in 5 files, "5 файлах" goes into "{n} совпадения в {f}" to
// give "3 совпадения в 5 файлах". The Russian file forms are declined to follow "в".
std::span<const PluralRow> pluralRows()
{
    return kPluralRows;
}

} // namespace quorl::editor_texts
