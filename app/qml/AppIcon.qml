import QtQuick
import QtQuick.Controls.impl
import Qelmor

// One of the app's stroke icons, tinted; `size` in design units (square
// icons scale with the radius factor), or in logical pixels when
// `designUnits` is false.
IconImage {
    property real size: 16
    property string iconName
    property bool designUnits: true

    source: iconName === "" ? "" : "qrc:/qt/qml/Qelmor/assets/images/svg/" + iconName
    width: size * (designUnits ? ScreenAdapter.radiusFactor : 1)
    height: width
    sourceSize.width: Math.ceil(width * 2)
    sourceSize.height: Math.ceil(height * 2)
    color: AppTheme.secondaryIcon
}
