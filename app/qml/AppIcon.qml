import QtQuick
import QtQuick.Controls.impl
import Qelmor

// One of the app's SVG icons, tinted: a shared stroke icon by `iconName`, or
// any of the app's SVGs by `svg` (a qrc: URL). `size` in design units (square
// icons scale with the radius factor), or in logical pixels when
// `designUnits` is false. Drawn at its display size by SvgIcons.
IconImage {
    property real size: 16
    property string iconName
    property url svg: iconName === "" ? "" : "qrc:/qt/qml/Qelmor/assets/images/svg/" + iconName
    property bool designUnits: true

    source: SvgIcons.url(svg)
    width: size * (designUnits ? ScreenAdapter.radiusFactor : 1)
    height: width
    // The width alone (the height follows the drawing's aspect ratio), so a
    // new size draws the icon once, not once per side.
    sourceSize.width: Math.ceil(width * 2)
    color: AppTheme.secondaryIcon
}
