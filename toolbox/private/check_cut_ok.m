function check_cut_ok(f, whole, what)
% CHECK_CUT_OK  For a reader that needs one part of a file: a file that ends
%   cleanly passes; a file cut short passes with the warning zor:truncated
%   when the part it needs is whole (WHOLE true; WHAT says so, as "its
%   measurement info is whole"), and is the error zor:truncated otherwise.
%   Both say what the end of the file cuts off (check_missing).
missing = check_missing(f);
if isempty(missing)
  return;
end
if ~whole
  base_fail('truncated', f.file, '%s', missing);
end
base_warn('truncated', f.file, 'the file is cut short (%s): %s', missing, what);
end
