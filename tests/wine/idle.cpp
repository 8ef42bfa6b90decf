// A Windows program that does nothing: enough for Wine to set a prefix up
// around it.
int main()
{
    return 0;
}
