function file = file_plain_name(file)
% FILE_PLAIN_NAME  FILE as a full path: a relative name is taken in the
%   current folder, so that the host's exist and fopen look at that one
%   file and never search the load path for a file of the same name (which
%   both do for a bare name, and which costs more than a small read).
if ~(any(file(1) == '/\') || (numel(file) > 1 && file(2) == ':'))
  file = [pwd() filesep() file];
end
end
