// The description gives the flower scene a single placeholder triangle;
// on start it becomes a flower of 24 petals.
setGeometry(flower(24));
print('flower scene: ' + getGeometry().vertices.length + ' vertices');
