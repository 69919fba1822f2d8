import QtQuick
import Qelmor

// Diagnostic page for the native menu's language switch; nothing navigates here.
Rectangle {
    id: page
    objectName: "languagePage"

    readonly property ThemeControllerHandle themeHandle: ThemeControllerHandle {}
    readonly property ThemeController theme: themeHandle.controller

    color: AppTheme.pageBackground

    PageTopBar {
        id: bar
        width: parent.width
        title: L10n.texts["settings_title"]
    }

    Column {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24 * ScreenAdapter.widthFactor
        spacing: 16 * ScreenAdapter.heightFactor

        AppText {
            text: "菜单栏语言切换测试"
            size: AppTheme.textStyleSize("headlineSmall")
            weight: 500
        }
        AppText {
            objectName: "languageStatus"
            text: "当前语言: " + page.theme.uiLanguageCode
            size: 16
        }
        Row {
            spacing: 12 * ScreenAdapter.widthFactor
            AccentButton {
                objectName: "switchToEnglish"
                text: "切换到英文"
                onClicked: page.theme.switchLanguageFromTestPage(page, "en")
            }
            AccentButton {
                objectName: "switchToChinese"
                text: "切换到中文"
                onClicked: page.theme.switchLanguageFromTestPage(page, "zh")
            }
        }
        Rectangle {
            width: parent.width
            height: blueText.implicitHeight + 32
            radius: 8
            color: AppTheme.infoNoteBackground
            border.color: AppTheme.primary
            AppText {
                id: blueText
                x: 16
                y: 16
                width: parent.width - 32
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                text: "<b>⚠️ 菜单栏语言切换说明</b><br>"
                      + "• 菜单栏文字由原生菜单自行翻译，应用通过 \"updateMenuLanguage\" 告知当前语言代码。<br>"
                      + "• 在 Windows 上没有原生菜单响应该通道，调用失败只会在调试输出中打印一行。"
                size: 14
            }
        }
        Rectangle {
            width: parent.width
            height: greenText.implicitHeight + 32
            radius: 8
            color: AppTheme.successNoteBackground
            border.color: AppTheme.successNoteBorder
            AppText {
                id: greenText
                x: 16
                y: 16
                width: parent.width - 32
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                text: "<b>✅ 已完成的配置</b><br>"
                      + "• 语言通道 \"com.qelmor.desktop/language\" 已接入。<br>"
                      + "• 界面语言切换后立即重建，无需重启。<br>"
                      + "• 重启后恢复为已保存的语言或系统语言。"
                size: 14
            }
        }
    }
}
