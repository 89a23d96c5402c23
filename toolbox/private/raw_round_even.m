function r = raw_round_even(x)
% RAW_ROUND_EVEN  Round to the nearest integer, halves to the even one, as
%   Python's round does (MNE turns times into sample numbers with it).
r = round(x);
half = abs(x - fix(x)) == 0.5;
r(half) = 2 * round(x(half) / 2);
end
