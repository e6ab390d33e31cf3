// Every frame: read the geometry the effect draws, move its points, and
// hand it back so that this frame draws the new shape.
var geometry = getGeometry();
setGeometry(bloom(geometry, getTime()));
