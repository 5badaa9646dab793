// Replaced as the model lands.
