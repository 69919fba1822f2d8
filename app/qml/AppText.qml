import QtQuick
import Qelmor

// Text in the app font; `size` in design units, scaled with the view width.
Text {
    property real size: 14
    property int weight: 400

    font: AppTheme.font(size * ScreenAdapter.textFactor, weight)
    color: AppTheme.mainText
}
