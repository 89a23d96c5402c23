function fiff_cut_ok(f, whole, what)
% FIFF_CUT_OK  For a reader that needs one part of a file: a file that ends
%   cleanly passes; a file cut short passes with the warning zor:truncated
%   when the part it needs is whole (WHOLE true; WHAT says so, as "its
%   measurement info is whole"), and is the error zor:truncated otherwise.
%   Both say what the end of the file cuts off (fiff_missing).
missing = fiff_missing(f);
if isempty(missing)
  return;
end
if ~whole
  fiff_fail('truncated', f.file, '%s', missing);
end
fiff_warn('truncated', f.file, 'the file is cut short (%s): %s', missing, what);
end
