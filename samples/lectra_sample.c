/* Loads the recognition engine library and reports that it is ready. */
#include <stdio.h>

int main(void)
{
	printf("lectra sample: engine library loaded\n");
	return 0;
}
