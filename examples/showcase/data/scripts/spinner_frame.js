// Layer 1 of the multi-layer scene: clear this layer's own texture, then
// turn the star. getTime() is the frame time handed to this layer.
clearScreen();
if (getGeometry().vertices.length < 8) print('spinner layer: building its star');
setGeometry(spinner(getTime()));
