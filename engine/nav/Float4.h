#pragma once
// Four floats worked on lane by lane, for the avoidance arithmetic that runs over several neighbours
// at once. Every operation is the IEEE single-precision one, correctly rounded in each lane, so a
// lane gives the bits the same expression gives on one float. SSE2 where the target has it, plain
// loops elsewhere.
#if defined(__SSE2__)
#include <immintrin.h>
#else
#include <cmath>
#endif

namespace kestrel {

#if defined(__SSE2__)

struct Float4 {
    __m128 v;
};
struct Mask4 {   // all ones in a lane where the comparison held
    __m128 v;
};
inline Float4 Load4(const float* p) { return {_mm_load_ps(p)}; }   // 16-byte aligned
inline void Store4(float* p, Float4 a) { _mm_store_ps(p, a.v); }
inline Float4 Splat4(float s) { return {_mm_set1_ps(s)}; }
inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Float4 operator/(Float4 a, Float4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline Float4 operator-(Float4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }   // the sign flipped, as -x
inline Float4 Sqrt4(Float4 a) { return {_mm_sqrt_ps(a.v)}; }
inline Mask4 operator<(Float4 a, Float4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline Mask4 operator>(Float4 a, Float4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline Mask4 operator&(Mask4 a, Mask4 b) { return {_mm_and_ps(a.v, b.v)}; }
inline Float4 Select4(Mask4 m, Float4 yes, Float4 no) { return {_mm_or_ps(_mm_and_ps(m.v, yes.v), _mm_andnot_ps(m.v, no.v))}; }
inline unsigned Bits4(Mask4 m) { return unsigned(_mm_movemask_ps(m.v)); }   // lane k at bit k

#else

struct Float4 {
    float v[4];
};
struct Mask4 {
    bool v[4];
};
// Four lanes, each worked out by lane(k): a Float4 unless a Mask4 is asked for.
template <class Four = Float4, class Lane>
inline Four EachLane4(Lane lane)
{
    Four r;
    for (int k = 0; k < 4; ++k)
        r.v[k] = lane(k);
    return r;
}
inline Float4 Load4(const float* p) { return EachLane4([&](int k) { return p[k]; }); }
inline void Store4(float* p, Float4 a)
{
    for (int k = 0; k < 4; ++k)
        p[k] = a.v[k];
}
inline Float4 Splat4(float s) { return EachLane4([&](int) { return s; }); }
inline Float4 operator+(Float4 a, Float4 b) { return EachLane4([&](int k) { return a.v[k] + b.v[k]; }); }
inline Float4 operator-(Float4 a, Float4 b) { return EachLane4([&](int k) { return a.v[k] - b.v[k]; }); }
inline Float4 operator*(Float4 a, Float4 b) { return EachLane4([&](int k) { return a.v[k] * b.v[k]; }); }
inline Float4 operator/(Float4 a, Float4 b) { return EachLane4([&](int k) { return a.v[k] / b.v[k]; }); }
inline Float4 operator-(Float4 a) { return EachLane4([&](int k) { return -a.v[k]; }); }
inline Float4 Sqrt4(Float4 a) { return EachLane4([&](int k) { return std::sqrt(a.v[k]); }); }
inline Mask4 operator<(Float4 a, Float4 b) { return EachLane4<Mask4>([&](int k) { return a.v[k] < b.v[k]; }); }
inline Mask4 operator>(Float4 a, Float4 b) { return EachLane4<Mask4>([&](int k) { return a.v[k] > b.v[k]; }); }
inline Mask4 operator&(Mask4 a, Mask4 b) { return EachLane4<Mask4>([&](int k) { return a.v[k] && b.v[k]; }); }
inline Float4 Select4(Mask4 m, Float4 yes, Float4 no) { return EachLane4([&](int k) { return m.v[k] ? yes.v[k] : no.v[k]; }); }
inline unsigned Bits4(Mask4 m)
{
    return unsigned(m.v[0]) | unsigned(m.v[1]) << 1 | unsigned(m.v[2]) << 2 | unsigned(m.v[3]) << 3;
}

#endif

}  // namespace kestrel
