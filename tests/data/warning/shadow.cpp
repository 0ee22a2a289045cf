// A parameter named like the member it sets: the build's warning flags must reject it.
struct Counter {
    explicit Counter(int count)
        : count(count)
    {
    }
    int count;
};
