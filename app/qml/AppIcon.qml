import QtQuick
import Qelmor

// One of the app's SVG icons, tinted: a shared stroke icon by `iconName`, or
// any of the app's SVGs by `svg` (a qrc: URL). `size` in design units (square
// icons scale with the radius factor), or in logical pixels when
// `designUnits` is false. Drawn at twice its display size and tinted by
// SvgIcons (a transparent `color` keeps the drawing's own colours).
Image {
    property real size: 16
    property string iconName
    property url svg: iconName === "" ? "" : "qrc:/qt/qml/Qelmor/assets/images/svg/" + iconName
    property bool designUnits: true
    property color color: AppTheme.secondaryIcon

    source: SvgIcons.tinted(svg, color)
    width: size * (designUnits ? ScreenAdapter.radiusFactor : 1)
    height: width
    // The width alone (the height follows the drawing's aspect ratio), so a
    // new size draws the icon once, not once per side.
    sourceSize.width: Math.ceil(width * 2)
    fillMode: Image.PreserveAspectFit
}
