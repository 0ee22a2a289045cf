// Returns its argument doubled, so twice(3) gives 6.
int  twice( int x ){return x*2;}
