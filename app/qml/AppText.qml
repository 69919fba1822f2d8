import QtQuick
import Qelmor

// Text in the app font; `size` in design units, scaled with the view width,
// or in logical pixels when `designUnits` is false.
Text {
    property real size: 14
    property int weight: 400
    property bool designUnits: true

    font: AppTheme.font(size * (designUnits ? ScreenAdapter.textFactor : 1), weight)
    color: AppTheme.mainText
}
