// A file laid out against the house style on purpose.
int  Somma(int a,int b){return a+b;}
