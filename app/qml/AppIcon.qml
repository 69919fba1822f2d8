import QtQuick
import QtQuick.Controls.impl
import Qelmor

// One of the app's stroke icons, tinted; `size` in design units (square
// icons scale with the radius factor).
IconImage {
    property real size: 16
    property string iconName

    source: iconName === "" ? "" : "qrc:/qt/qml/Qelmor/assets/images/svg/" + iconName
    width: size * ScreenAdapter.radiusFactor
    height: width
    sourceSize.width: Math.ceil(width * 2)
    sourceSize.height: Math.ceil(height * 2)
    color: AppTheme.secondaryIcon
}
